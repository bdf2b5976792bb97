// libnim_tools_http: the HTTP transport; libnim: the file download on the same transport.
//
// A request is created, configured and then started with nim_http_post_request, which takes
// it over. Its completion runs exactly once, on the transport's own thread; the handle must
// not be used after nim_http_post_request.
//
// result is true when a whole HTTP response arrived (whatever its status); response_code is
// then the HTTP status. On a transport failure result is false and response_code is
// NIM_HTTP_RES_TIMEOUT for a time-out, NIM_HTTP_RES_CONNECTION_ERROR for anything else.
#pragma once

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  NIM_HTTP_RES_SUCCESS = 200,
  NIM_HTTP_RES_TIMEOUT = 408,
  NIM_HTTP_RES_CONNECTION_ERROR = 415,
};

typedef void* HttpRequestHandle;

// content: the response body, NUL-terminated ("" on failure); valid during the call only.
typedef void (*nim_http_request_completed_cb)(const void* user_data, bool result,
                                              int response_code, const char* content);

typedef void (*nim_http_init_func)();
// Ends what is still under way with a transport failure and stops the transport's thread;
// waits for it, so never call it from a completion. A later post starts the transport again.
typedef void (*nim_http_uninit_func)();

// body may be null (no body); a request without nim_http_set_request_method_as_post is a GET
// and sends no body.
typedef HttpRequestHandle (*nim_http_create_request_func)(const char* url, const char* body,
                                                          size_t body_size,
                                                          nim_http_request_completed_cb cb,
                                                          const void* user_data);
typedef void (*nim_http_add_request_header_func)(HttpRequestHandle request, const char* key,
                                                 const char* value);
typedef void (*nim_http_set_request_method_as_post_func)(HttpRequestHandle request);
typedef void (*nim_http_set_timeout_func)(HttpRequestHandle request, int timeout_ms);
// Starts the request, whatever its method; returns its id (> 0), or 0 for a null handle.
typedef int (*nim_http_post_request_func)(HttpRequestHandle request);

// res_code: NIM_HTTP_RES_SUCCESS when the file arrived whole with HTTP 200; else the HTTP
// status or one of the failure codes above. file_path: the downloaded temporary file (the
// receiver moves or deletes it); "" on failure.
typedef void (*nim_nos_download_cb)(int res_code, const char* file_path, const void* user_data);
typedef void (*nim_nos_download_func)(const char* url, nim_nos_download_cb cb,
                                      const void* user_data);
// The same, with a JSON extension: "saveas_filepath" names where the file goes (file_path is
// then that path). A path outside the logged-in account's folder (or with no account logged
// in) is refused: the callback gets NIM_NOS_RES_REFUSED and "", once, on the SDK's thread.
#define kNIMNosSaveAsFilePath "saveas_filepath"
#define NIM_NOS_RES_REFUSED 414
typedef void (*nim_nos_download_ex_func)(const char* url, const char* json_extension,
                                         nim_nos_download_cb cb, const void* user_data);

#ifdef __cplusplus
}
#endif
