/*
 * Accepts connections on a local socket and serves one command on each: read a line, run it
 * through the command table, write the answer, close. All of it is asynchronous on the given
 * io_context, and pending handlers hold shared pointers to their Connection or Impl, which keeps
 * these alive until the last operation ends. The command table is only referenced, so it must
 * outlive them. A command runs inside the read handler and holds up that thread until it returns.
 */
#include "service/ctl/command_socket.h"

#include <json/json.h>

#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "service/ctl/ctl_protocol.h"

namespace talvo::service {

namespace asio = boost::asio;
using local = asio::local::stream_protocol;
using error_code = boost::system::error_code;

namespace {

std::string Answer(const CommandResult& result) {
  Json::Value answer(Json::objectValue);
  answer[ctl::kKeyOk] = result.ok;
  answer[ctl::kKeyOutput] = result.output;
  Json::StreamWriterBuilder writer;
  // Without indentation the JSON has no line breaks of its own, and those inside the output are
  // escaped, so the final newline ends the answer.
  writer["indentation"] = "";
  return Json::writeString(writer, answer) + "\n";
}

// One operator connection: a request line, the answer, the end.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(local::socket socket, const CommandTable& commands)
      : socket_(std::move(socket)), commands_(commands), input_(ctl::kMaxLineBytes) {}

  // shared_from_this needs an owning shared_ptr, so this cannot be done in the constructor.
  void Start() {
    asio::async_read_until(
        socket_, input_, '\n',
        [self = shared_from_this()](error_code ec, std::size_t) { self->OnLine(ec); });
  }

 private:
  void OnLine(const error_code& error) {
    if (error) {
      // Reached when the peer ends before a newline, or when the buffer is full at kMaxLineBytes
      // without one.
      answer_ = Answer(CommandResult::Fail("no complete request line"));
    } else {
      std::istream stream(&input_);
      std::string line;
      std::getline(stream, line);
      answer_ = Answer(commands_.RunLine(line));
    }
    // The write only refers to the text, which is why answer_ is a member and not a local.
    asio::async_write(socket_, asio::buffer(answer_),
                      [self = shared_from_this()](error_code, std::size_t) {
                        error_code ignored;
                        self->socket_.close(ignored);
                      });
  }

  local::socket socket_;
  const CommandTable& commands_;
  asio::streambuf input_;
  std::string answer_;
};

}  // namespace

struct CommandSocket::Impl : std::enable_shared_from_this<CommandSocket::Impl> {
  Impl(asio::io_context& io, std::filesystem::path p, const CommandTable& c)
      : acceptor(io), path(std::move(p)), commands(c) {}

  void Accept() {
    acceptor.async_accept([self = shared_from_this()](error_code ec, local::socket socket) {
      // An accept may already have completed when Close runs, so its handler sees no abort; the
      // is_open test stops the loop then too.
      if (ec == asio::error::operation_aborted || !self->acceptor.is_open()) return;
      if (!ec) std::make_shared<Connection>(std::move(socket), self->commands)->Start();
      self->Accept();
    });
  }

  local::acceptor acceptor;
  std::filesystem::path path;
  const CommandTable& commands;
};

CommandSocket::CommandSocket(asio::io_context& io, const std::filesystem::path& path,
                             const CommandTable& commands)
    : impl_(std::make_shared<Impl>(io, path, commands)) {
  std::error_code ignored;
  // bind fails when the path exists, even if no process listens there any more.
  std::filesystem::remove(path, ignored);
  error_code error;
  const local::endpoint endpoint(path.string());
  impl_->acceptor.open(endpoint.protocol(), error);
  if (!error) impl_->acceptor.bind(endpoint, error);
  if (!error) impl_->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error)
    throw std::runtime_error("cannot serve commands on " + path.string() + ": " + error.message());
  impl_->Accept();
}

CommandSocket::~CommandSocket() { Close(); }

void CommandSocket::Close() {
  // The destructor calls Close again; returning here keeps that second call from removing a socket
  // file which someone else has bound since.
  if (!impl_->acceptor.is_open()) return;
  error_code ignored;
  impl_->acceptor.close(ignored);
  std::error_code removed;
  std::filesystem::remove(impl_->path, removed);
}

}  // namespace talvo::service
