/*
 * Runs a TLS server on loopback inside the test process, with one thread that accepts and one
 * thread per connection. The constructor makes a certificate, writes it out for the client to
 * trust, listens and then starts the accepting thread. Each connection thread reads a request,
 * records it, asks the test's handler for a response and writes it, until the peer leaves or the
 * response ends the loop. The mutex guards the stop flag, the open descriptors, the recorded
 * requests and the list of threads. The destructor depends on its order: wake everything, join the
 * acceptor, join the workers, then free the TLS context.
 */
#include "unit/platform/nim/local_tls_server.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace talvo_test {

namespace {

// A wildcard stands for one label, as in im.talvo.example, and does not cover the bare domain, so
// talvo.example is listed by itself.
constexpr char kSubjectAltNames[] =
    "DNS:talvo.example,DNS:*.talvo.example,DNS:localhost,IP:127.0.0.1";

// Plain pointers with no destructor: whoever receives the pair must free both.
struct KeyAndCert {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

// Builds a certificate that is its own issuer, so a client that loads it as its CA file can verify
// the server with no further chain. The caller owns the key and the certificate.
KeyAndCert MakeSelfSignedCertificate() {
  KeyAndCert result;
  result.key = EVP_EC_gen("P-256");
  result.cert = X509_new();
  // The field counts from zero, so 2 means version 3, the version that allows the extensions added
  // below.
  X509_set_version(result.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(result.cert), 1);
  // Valid from an hour ago until a day from now, which leaves room for small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(result.cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(result.cert), 24 * 3600);
  X509_set_pubkey(result.cert, result.key);
  // This pointer belongs to the certificate and must not be freed. Adding the entry through it
  // changes the subject in place, and the same name is then set as issuer.
  X509_NAME* name = X509_get_subject_name(result.cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("talvo.example"), -1, -1, 0);
  X509_set_issuer_name(result.cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, result.cert, result.cert, nullptr, nullptr, 0);
  for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, kSubjectAltNames},
                                   std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(result.cert, extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signing comes last because the signature covers all the fields and extensions set above.
  X509_sign(result.cert, result.key, EVP_sha256());
  return result;
}

// Writes the certificate as PEM to a new file with a unique name and returns its path. The caller
// has to delete the file.
std::string WriteCertificateFile(X509* cert) {
  std::string path = (std::filesystem::temp_directory_path() / "talvo-test-ca-XXXXXX").string();
  // mkstemp puts the chosen name into the string itself, so path afterwards names the real file.
  const int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("cannot create the certificate file");
  FILE* file = fdopen(fd, "w");
  PEM_write_X509(file, cert);
  // The stream took over fd in fdopen, so this closes the descriptor as well.
  std::fclose(file);
  return path;
}

// Appends whatever one SSL_read delivers, up to 16384 bytes, and keeps what the buffer already
// had. False covers both an orderly close and an error.
bool ReadSome(SSL* ssl, std::string& buffer) {
  char chunk[16384];
  const int got = SSL_read(ssl, chunk, sizeof(chunk));
  if (got <= 0) return false;
  buffer.append(chunk, got);
  return true;
}

// Goes on from the first unsent byte until all is written. Empty data succeeds without a write.
bool WriteAll(SSL* ssl, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const int wrote = SSL_write(ssl, data.data() + sent, static_cast<int>(data.size() - sent));
    if (wrote <= 0) return false;
    sent += wrote;
  }
  return true;
}

// Reads one request from the connection; false when the peer is gone.
bool ReadRequest(SSL* ssl, std::string& buffer, LocalTlsServer::Request& request) {
  size_t header_end;
  while ((header_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadSome(ssl, buffer)) return false;
  }
  const std::string head = buffer.substr(0, header_end);
  // What follows the blank line stays in the buffer: it is the body, or the start of the next
  // request on a keep-alive connection. The caller must therefore pass the same buffer each time.
  buffer.erase(0, header_end + 4);
  size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const size_t first_space = request_line.find(' ');
  const size_t second_space = request_line.find(' ', first_space + 1);
  request.method = request_line.substr(0, first_space);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4, "/a".
  request.path = request_line.substr(first_space + 1, second_space - first_space - 1);
  while (line_end != std::string::npos) {
    const size_t start = line_end + 2;
    // Moves on before the line is looked at, so skipping a line without a colon cannot repeat it.
    // The last header has no line break left in head, which gives npos and ends the loop.
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos
                                                                             : line_end - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  // With no Content-Length, Header returns "" and the length is 0, so the body is empty and
  // nothing more is read.
  const size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
  while (buffer.size() < length) {
    if (!ReadSome(ssl, buffer)) return false;
  }
  request.body = buffer.substr(0, length);
  buffer.erase(0, length);
  return true;
}

// The upgrade's answer: the key's proof as RFC 6455 makes it.
std::string UpgradeReply(const LocalTlsServer::Request& request) {
  const std::string proof = request.Header("Sec-WebSocket-Key") + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(proof.data()), proof.size(), digest);
  // The 20-byte digest needs 7 groups of 4 base64 characters, 28 in all, plus the terminating zero
  // that EVP_EncodeBlock writes: 29 bytes.
  unsigned char accept[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
  EVP_EncodeBlock(accept, digest, SHA_DIGEST_LENGTH);
  return std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n") +
         "Sec-WebSocket-Accept: " + reinterpret_cast<const char*>(accept) + "\r\n\r\n";
}

std::string StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

std::string LocalTlsServer::Request::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return "";
}

// Tells a header sent with an empty value from one that was not sent; Header gives "" for both.
bool LocalTlsServer::Request::HasHeader(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(), [&name](const auto& header) {
    return strcasecmp(header.first.c_str(), name.c_str()) == 0;
  });
}

LocalTlsServer::LocalTlsServer(Handler handler) : handler_(std::move(handler)) {
  // A peer that hangs up while we write must end that connection, not the test.
  std::signal(SIGPIPE, SIG_IGN);
  KeyAndCert identity = MakeSelfSignedCertificate();
  ca_file_ = WriteCertificateFile(identity.cert);
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx, identity.cert);
  SSL_CTX_use_PrivateKey(ctx, identity.key);
  // The context holds its own references to the certificate and key, so ours can be released here.
  X509_free(identity.cert);
  EVP_PKEY_free(identity.key);
  ssl_ctx_ = ctx;

  listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
  address.sin_port = 0;
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listen_fd_, 64) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  socklen_t size = sizeof(address);
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  // Started last, since the thread uses the socket and the TLS context at once. The socket already
  // listens, so a client may connect as soon as the constructor returns.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LocalTlsServer::~LocalTlsServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Shutting down wakes workers blocked in a read without closing the descriptor. Closing stays
    // with Serve, which takes its descriptor off this list first.
    for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
  }
  stopped_.notify_all();
  shutdown(listen_fd_, SHUT_RDWR);
  // After this join no worker can be added, so the list taken below is complete.
  acceptor_.join();
  close(listen_fd_);
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The threads are moved out so that the joins run without the lock. Each worker needs the
    // mutex at its end, and joining while holding it would deadlock.
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) worker.join();
  SSL_CTX_free(static_cast<SSL_CTX*>(ssl_ctx_));
  std::remove(ca_file_.c_str());
}

// Returns a copy made under the lock, because workers may add requests while the test looks at the
// result.
std::vector<LocalTlsServer::Request> LocalTlsServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LocalTlsServer::AcceptLoop() {
  for (;;) {
    const int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // A connection that arrives after the destructor has gone through open_fds_ would never be
    // shut down, so it is closed here instead of getting a worker.
    if (stopping_) {
      close(fd);
      return;
    }
    open_fds_.push_back(fd);
    const int connection = ++connections_;
    workers_.emplace_back([this, fd, connection] { Serve(fd, connection); });
  }
}

void LocalTlsServer::Serve(int fd, int connection) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ssl_ctx_));
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) == 1) {
    std::string buffer;
    for (;;) {
      Request request;
      request.connection = connection;
      if (!ReadRequest(ssl, buffer, request)) break;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the handler runs, so a test can see a request that is left hanging or
        // whose answer cannot be written.
        requests_.push_back(request);
      }
      // Called without the lock and on the connection's own thread, so with several connections
      // the handler can run on several threads at once.
      const Response response = handler_(request);
      if (response.hang) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is checked under the mutex that guards stopping_, so a stop that came
        // before the wait is not missed.
        stopped_.wait(lock, [this] { return stopping_; });
        break;
      }
      if (response.websocket) {
        if (!WriteAll(ssl, UpgradeReply(request))) break;
        // The client may send frames right behind its upgrade request. They were read along with
        // it and are still in the buffer, so they are counted first.
        websocket_bytes_ += buffer.size();
        for (std::string frames; ReadSome(ssl, frames); frames.clear()) websocket_bytes_ += frames.size();
        break;
      }
      // Content-Length tells the client where the body ends, since the connection stays open for
      // its next request.
      const std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " " +
                                StatusText(response.status) + "\r\nContent-Type: " +
                                response.content_type + "\r\nContent-Length: " +
                                std::to_string(response.body.size()) + "\r\n\r\n" + response.body;
      if (!WriteAll(ssl, reply)) break;
    }
  }
  SSL_free(ssl);
  std::lock_guard<std::mutex> lock(mutex_);
  // The descriptor leaves the list before it is closed, both under the lock. Otherwise the
  // destructor could shut down a number the system has already given to something else. SSL_free
  // does not close it.
  open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  close(fd);
}

}  // namespace talvo_test
