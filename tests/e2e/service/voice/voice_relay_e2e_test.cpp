// The voice relay inside the running talvo-service: its UDP port is announced and written to
// the data folder, and what it drops is counted in the service's log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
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

}  // namespace
