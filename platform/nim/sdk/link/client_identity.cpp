/*
 * Collects the system name, a random device id and a MAC address into one ClientIdentity. The
 * three parts are read independently and nothing is kept between calls.
 */
#include "platform/nim/sdk/link/client_identity.h"

#include <sys/utsname.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <system_error>

namespace nim_sdk {

namespace {

std::string SystemName() {
  utsname name{};
  if (uname(&name) != 0) return "Linux";
  return std::string(name.sysname) + " " + name.release;
}

std::string RandomDeviceId() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // Each draw keeps four bits, so 32 digits carry 128 bits.
  for (int i = 0; i < 32; ++i) id += kHex[random() % 16];
  return id;
}

// The address of the first interface (by name) that is not the loopback and has one.
std::string FirstMacAddress() {
  // With an error code given, a folder that cannot be opened yields an empty loop and so an empty
  // address. The set sorts the names, since directory order is unspecified: "eth0" is tried before
  // "wlan0".
  std::error_code error;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error)) {
    names.insert(entry.path().filename().string());
  }
  for (const std::string& name : names) {
    if (name == "lo") continue;
    std::ifstream file("/sys/class/net/" + name + "/address");
    std::string address;
    if (std::getline(file, address) && !address.empty() && address != "00:00:00:00:00:00") {
      return address;
    }
  }
  return "";
}

}  // namespace

ClientIdentity MakeClientIdentity() { return {SystemName(), RandomDeviceId(), FirstMacAddress()}; }

}  // namespace nim_sdk
