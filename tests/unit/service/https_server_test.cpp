// The listener's threads: requests whose handling is thread-safe run side by side on the pool,
// every other request on the service's own thread, whatever thread read it; a WebSocket route
// that names a loop of its own is heard there, whatever holds the service's thread.
#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "im_link_test_client.h"
#include "platform/base/framework_thread.h"
#include "scoped_temp_dir.h"
#include "service/certificate.h"
#include "service/http_server.h"

namespace talvo::service {
namespace {

// The limit for each wait, there to end a stuck test; a passing run goes on as soon as the awaited
// event happens.
constexpr auto kBound = std::chrono::seconds(20);

// The write callback for curl, which may call it several times for one body, so the data is
// appended. It must return the number of bytes it was given, as curl ends the transfer with an
// error on another count.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// GET https://127.0.0.1:port/path on a connection of its own; the body, or "" on failure.
std::string Get(std::uint16_t port, const std::string& path, const std::string& ca) {
  // A new handle for each call shares no connection with other calls.
  CURL* curl = curl_easy_init();
  std::string body;
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Certificate and host name checks stay on by curl's defaults, so the server's certificate has
  // to cover 127.0.0.1.
  curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
  // In seconds, and equal to 3 * kBound, the longest the /hold handler below keeps a request
  // waiting.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  // Only a failed transfer gives an empty result here; a reply with an HTTP error status still
  // returns its body.
  return result == CURLE_OK ? body : "";
}

class HttpsServerTest : public ::testing::Test {
 protected:
  // Runs before a test starts its threads. Otherwise curl_easy_init would do the global set-up on
  // first use, perhaps from several threads at once.
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

  // Must stay above certificate_: members are initialised in the order of their declaration, and
  // the certificate is written into this directory.
  ScopedTempDir temp_;
  const CertificateFiles certificate_ = EnsureCertificate(temp_.path());
};

TEST_F(HttpsServerTest, ThreadSafeRequestsRunSideBySideAndTheRestOnTheServiceThread) {
  constexpr int kSideBySide = 4;
  std::mutex mutex;
  std::condition_variable arrived;
  int reading = 0;
  std::set<std::thread::id> read_threads;
  std::vector<std::thread::id> write_threads;
  // Port 0 lets the system choose a free port, which server.port() then reports. The last value
  // sets the number of pool threads.
  ListenerConfig config{"127.0.0.1", 0, certificate_.cert_pem.string(),
                        certificate_.key_pem.string(), kSideBySide};
  HttpsServer server(
      config,
      [&](const HttpRequest& request) {
        std::unique_lock lock(mutex);
        if (request.Path() == "/write") {
          write_threads.push_back(std::this_thread::get_id());
          return HttpResponse{200, "text/plain", "written"};
        }
        // Each read waits for all the others: only reads handled side by side all meet.
        ++reading;
        read_threads.insert(std::this_thread::get_id());
        arrived.notify_all();
        // The wait gives up the mutex, so the other handlers can get in. With four pool threads
        // the first three wait at counts 1, 2 and 3, and the fourth brings 4 and wakes them.
        // Handled one after another, the first would wait out kBound and answer alone.
        const bool met = arrived.wait_for(lock, kBound, [&] { return reading >= kSideBySide; });
        return HttpResponse{200, "text/plain", met ? "met" : "alone"};
      },
      [](const HttpRequest& request) { return request.Path() == "/read"; });
  EXPECT_EQ(server.pool_threads(), kSideBySide);
  std::thread::id service_thread;
  std::thread service([&] {
    {
      std::lock_guard lock(mutex);
      service_thread = std::this_thread::get_id();
    }
    // The thread that calls this becomes the service's own thread and stays in the call until
    // Stop.
    server.RunUntilStopped();
  });

  std::vector<std::string> reads(kSideBySide);
  std::vector<std::thread> readers;
  for (int i = 0; i < kSideBySide; ++i) {
    // The index is copied because the loop changes it while the thread runs. Each thread writes a
    // different element, so the answers need no lock.
    readers.emplace_back([&, i] { reads[i] = Get(server.port(), "/read", certificate_.cert_pem.string()); });
  }
  for (auto& reader : readers) reader.join();
  const std::string written = Get(server.port(), "/write", certificate_.cert_pem.string());
  // Path() leaves out the query, so the handler takes this as a second write.
  const std::string again = Get(server.port(), "/write?again", certificate_.cert_pem.string());
  server.Stop();
  service.join();

  for (int i = 0; i < kSideBySide; ++i) EXPECT_EQ(reads[i], "met") << "read " << i;
  EXPECT_EQ(written, "written");
  EXPECT_EQ(again, "written");
  // Every read held its thread until all four had met, so no thread could serve two of them.
  EXPECT_EQ(read_threads.size(), static_cast<std::size_t>(kSideBySide));
  EXPECT_FALSE(read_threads.contains(service_thread));
  // A list, not a set, so it also shows that the handler ran exactly once for each write.
  EXPECT_EQ(write_threads, (std::vector<std::thread::id>{service_thread, service_thread}));
}

TEST_F(HttpsServerTest, WithoutAFilterEveryRequestRunsOnTheServiceThread) {
  std::mutex mutex;
  std::set<std::thread::id> handled_on;
  ListenerConfig config{"127.0.0.1", 0, certificate_.cert_pem.string(), certificate_.key_pem.string()};
  HttpsServer server(config, [&](const HttpRequest&) {
    std::lock_guard lock(mutex);
    handled_on.insert(std::this_thread::get_id());
    return HttpResponse{200, "text/plain", "ok"};
  });
  // With no pool size in the config the server picks one itself, within these limits.
  EXPECT_GE(server.pool_threads(), 1);
  EXPECT_LE(server.pool_threads(), kMaxPoolThreads);
  std::thread::id service_thread;
  std::thread service([&] {
    {
      std::lock_guard lock(mutex);
      service_thread = std::this_thread::get_id();
    }
    server.RunUntilStopped();
  });
  // Six clients at once give the pool a chance to run a handler on the wrong thread, which would
  // add a second id to handled_on.
  std::vector<std::string> answers(6);
  std::vector<std::thread> clients;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    clients.emplace_back([&, i] { answers[i] = Get(server.port(), "/any", certificate_.cert_pem.string()); });
  }
  for (auto& client : clients) client.join();
  server.Stop();
  service.join();
  for (const auto& answer : answers) EXPECT_EQ(answer, "ok");
  EXPECT_EQ(handled_on, (std::set<std::thread::id>{service_thread}));
}

// Answers each message with "echo " and the message, noting the threads it heard the link on.
class EchoHandler : public WebSocketHandler {
 public:
  void OnOpen(const WebSocketPtr&) override { Note(); }
  void OnMessage(const WebSocketPtr& link, const std::string& message, bool) override {
    Note();
    link->Send("echo " + message);
  }
  void OnClose(const WebSocketPtr&, const std::string&) override { Note(); }

  // Returns a copy made under the lock, since the caller is on another thread than the one that
  // adds ids.
  std::set<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  void Note() {
    std::lock_guard lock(mutex_);
    threads_.insert(std::this_thread::get_id());
  }
  // Mutable so that the const threads() can lock it.
  mutable std::mutex mutex_;
  std::set<std::thread::id> threads_;
};

TEST_F(HttpsServerTest, ARouteWithALoopOfItsOwnIsHeardThereWhileTheServiceThreadIsHeld) {
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false;
  bool released = false;
  ListenerConfig config{"127.0.0.1", 0, certificate_.cert_pem.string(), certificate_.key_pem.string()};
  // Every request runs on the service's thread, and /hold keeps it until the test lets go.
  HttpsServer server(config, [&](const HttpRequest&) {
    std::unique_lock lock(mutex);
    holding = true;
    changed.notify_all();
    // Longer than the two message waits below together, 60 seconds against 40, so those run out
    // before the hold does.
    changed.wait_for(lock, 3 * kBound, [&] { return released; });
    return HttpResponse{200, "text/plain", "held"};
  });
  nbase::FrameworkThread loop("voice");
  ASSERT_TRUE(loop.Start());
  std::thread::id loop_thread;
  {
    // The loop's thread id can only be read on that thread, so a posted task fetches it. Waiting
    // for the result also keeps the promise alive until the task has set it.
    std::promise<std::thread::id> id;
    loop.message_loop()->PostTask([&id] { id.set_value(std::this_thread::get_id()); });
    loop_thread = id.get_future().get();
  }
  EchoHandler echo;
  // The function at the end is how the server reaches the loop: it gets a task and posts it there.
  // The route refers to echo and loop without owning them, so both must live while the server
  // runs.
  server.AddWebSocketRoute({"voice.talvo.example", "/echo", &echo, 1024, [&loop](std::function<void()> task) {
                              loop.message_loop()->PostTask(std::move(task));
                            }});
  std::thread service([&] { server.RunUntilStopped(); });

  std::string held_answer;
  std::thread holder([&] { held_answer = Get(server.port(), "/hold", certificate_.cert_pem.string()); });
  {
    std::unique_lock lock(mutex);
    // The link may open only once the handler occupies the service's thread; before that the
    // thread would be free, and the echoes would prove nothing.
    ASSERT_TRUE(changed.wait_for(lock, kBound, [&] { return holding; }));
  }
  talvo_test::ImLinkTestClient client;
  std::string error;
  // The client connects to the local address but asks for the route's host name and path.
  ASSERT_TRUE(client.Connect({"127.0.0.1:" + std::to_string(server.port()), certificate_.cert_pem.string(),
                              "voice.talvo.example", "/echo"},
                             &error))
      << error;
  client.SendText("one");
  client.SendText("two");
  const auto first = client.NextMessage(kBound);
  const auto second = client.NextMessage(kBound);
  bool still_held = false;
  {
    std::lock_guard lock(mutex);
    // Nothing else sets released, so both messages have been waited for before the hold is let go.
    still_held = !released;
    released = true;
    changed.notify_all();
  }
  holder.join();
  client.Close();
  server.Stop();
  service.join();
  // Stopped after the server, which posts the route's tasks to this loop as long as it runs.
  loop.Stop();

  EXPECT_EQ(first, "echo one");
  EXPECT_EQ(second, "echo two");
  EXPECT_TRUE(still_held);
  EXPECT_EQ(held_answer, "held");
  // One id for every callback noted, so neither the opening nor a message was heard on the
  // service's thread.
  EXPECT_EQ(echo.threads(), (std::set<std::thread::id>{loop_thread}));
}

}  // namespace
}  // namespace talvo::service
