// Conversations for the private-chat benchmarks: a long history between two demo users
// (--bench-history N) and many peers who each wrote once to the demo user (--bench-sessions N).
#pragma once

#include <filesystem>

namespace talvo::service {

class ImTalk;
class Store;

// The two users of the long history: the demo user and 阿澈.
inline constexpr const char* kBenchHistoryMobiles[2] = {"13800000001", "13800000003"};

// Adds `history` messages between the two users, sent in turn (the first by 阿澈), each waiting
// for its receiver like any message sent while he is away; every start adds them again, so a
// benchmark starts on a fresh data folder. Then makes `sessions` peers (accounts of their own,
// kept from one start to the next) of whom each that has not written to the demo user yet
// writes one message to him.
void SeedBenchTalk(Store& store, ImTalk& talk, const std::filesystem::path& static_dir,
                   int history, int sessions);

}  // namespace talvo::service
