// The voice relay inside the running talvo-service: its UDP port is announced and written to
// the data folder, what it drops is counted in the service's log, and its thread asks the
// scheduler for the shortest slice.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "e2e/service_fixture.h"
#include "platform/media/protocol/media_packet.h"
#include "wait_until.h"

namespace {

namespace mp = media_protocol;

void SendTo(std::uint16_t port, const std::vector<std::uint8_t>& packet) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  close(fd);
}

TEST(VoiceRelayServiceTest, AnnouncesItsPortAndLogsWhatItDrops) {
  talvo_test::ServiceFixture service;
  ASSERT_TRUE(service.Start()) << service.error();
  std::ifstream file(service.data_dir() / "voice_port");
  unsigned port = 0;
  ASSERT_TRUE(file >> port);
  ASSERT_GT(port, 0u);
  EXPECT_NE(service.Output().find("talvo-service voice relay on 127.0.0.1:" + std::to_string(port) + "\n"),
            std::string::npos);

  SendTo(static_cast<std::uint16_t>(port), {1, 2, 3});
  // Well formed, but no session of that id has logged in.
  SendTo(static_cast<std::uint16_t>(port),
         mp::SealPacket({77, 1, 5, 0, 0}, std::vector<std::uint8_t>{1}, mp::NewSessionKey(), mp::Direction::kToRelay));
  EXPECT_TRUE(talvo_test::WaitUntil([&] {
    const std::string out = service.Output();
    return out.find("voice relay: dropped 1 packet(s): too short (1 in all)") != std::string::npos &&
           out.find("voice relay: dropped 1 packet(s): unknown session (1 in all)") != std::string::npos;
  }, std::chrono::seconds(5))) << service.Output();
  EXPECT_EQ(service.Stop(), 0);
}

// The scheduler's slice of the process's thread named `name` (nanoseconds, 0: the default), or
// nothing when no such thread runs.
std::optional<std::uint64_t> SliceOfThread(pid_t pid, const std::string& name) {
  struct {
    std::uint32_t size, policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime, deadline, period;
    std::uint32_t util_min, util_max;
  } attr{};
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm != name) continue;
    const long tid = std::stol(task.path().filename().string());
    if (syscall(SYS_sched_getattr, tid, &attr, sizeof attr, 0) != 0) return std::nullopt;
    return attr.runtime;
  }
  return std::nullopt;
}

// Its wakeups come before the request threads' work without a larger share of the processor;
// a kernel without slices refuses, and the service says so.
TEST(VoiceRelayServiceTest, TheRelayThreadAsksForTheShortestSlice) {
  talvo_test::ServiceFixture service;
  ASSERT_TRUE(service.Start()) << service.error();
  std::optional<std::uint64_t> slice;
  EXPECT_TRUE(talvo_test::WaitUntil([&] {
    slice = SliceOfThread(service.pid(), "voice relay");
    if (!slice) return false;
    if (*slice == 100'000) return true;
    std::ifstream log(service.data_dir() / "stderr.log");
    const std::string errors((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return errors.find("voice relay: no short scheduler slice") != std::string::npos;
  }, std::chrono::seconds(10))) << (slice ? std::to_string(*slice) : "no relay thread");
  EXPECT_EQ(service.Stop(), 0);
}

}  // namespace
