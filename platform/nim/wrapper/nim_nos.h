// The program's view of the SDK's file download. The completion is handed to the UI
// thread, where the program's download cache works.
#pragma once

#include <functional>
#include <string>

namespace nim {

class NOS {
 public:
  // res_code 200 with the path of a temporary file that the receiver moves or deletes;
  // any other code with an empty path.
  using DownloadCallback = std::function<void(int res_code, const std::string& file_path)>;

  // False when the SDK's download cannot be reached (the callback is not called then).
  static bool Download(const std::string& url, const DownloadCallback& callback);
  // The same with a JSON extension; its "saveas_filepath" (inside the logged-in account's
  // folder, else refused with 414) is where the file goes and the path the callback gets.
  static bool DownloadEx(const std::string& url, const std::string& json_extension,
                         const DownloadCallback& callback);
};

}  // namespace nim
