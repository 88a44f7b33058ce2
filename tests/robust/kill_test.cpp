// SPDX-License-Identifier: Apache-2.0
// Progress survives the game being killed at any moment. The game is given a stream of progress
// writes, one frame each (level completions paying cash and stars, stairs levels, bus purchases
// and upgrades), and is killed with SIGKILL at random points of it: while it starts, between
// frames and in the middle of a commit. After every restart the progress is exactly what one
// frame left, no earlier than the last frame the game confirmed and no later than the last one it
// was sent, nothing was set aside as damaged, and the file passes SQLite's integrity check.
//
// BD_KILL_WRITES sets how many writes the test commits in all (a short run by default; the full
// soak is 10000) and BD_KILL_SEED the seed of the kill points.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>

#include "game_process.h"

namespace bd::test {
namespace {

namespace fs = std::filesystem;

// Buses 0 and 2 are owned from the first run (every start writes them); the stream buys the others.
constexpr int kBuses[] = {1, 3, 4, 5, 6, 7, 8};
constexpr int kMaxAckedPerTrial = 40;  // writes confirmed before the kill is sent
constexpr int kAhead = 12;             // writes sent beyond that, still in flight at the kill

long envNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// One write: a frame of progress as the game's store operations make it. The balance names the
// frame (10 × k), so after a restart it tells which frame reached the disk last.
struct Write {
  std::vector<std::string> lines;                  // driver lines, before the frame that commits them
  std::vector<std::pair<std::string, int>> keys;  // what the stored keys hold after it
};

Write writeOf(long k) {
  Write w;
  const auto set = [&w](const std::string& op, const std::string& args, const std::string& key, int value) {
    w.lines.push_back("call DataStorage." + op + " " + args);
    w.keys.emplace_back(key, value);
  };
  const int stars = static_cast<int>(1 + k % 3);
  const int bus = kBuses[(k / 4) % std::size(kBuses)];
  switch (k % 4) {
    case 0: {  // a simple level completed: its stars and the progress
      const int level = static_cast<int>(5 + k % 10);
      set("Stars", std::to_string(level) + " " + std::to_string(stars), "Stars " + std::to_string(level), stars);
      set("Level", std::to_string(k % 10), "Level", static_cast<int>(k % 10));
      break;
    }
    case 1: {  // a stairs level completed
      const int level = static_cast<int>(k % 5);
      set("Stars", std::to_string(level) + " " + std::to_string(stars), "Stars " + std::to_string(level), stars);
      set("Level2", std::to_string(k % 5), "Level2", static_cast<int>(k % 5));
      break;
    }
    case 2:  // a bus bought
      set("VehicleStatus", std::to_string(bus) + " 1", "Bus " + std::to_string(bus), 1);
      break;
    case 3:  // a bus upgraded
      set("UpgradeStatus", std::to_string(bus) + " 1", "upgrade " + std::to_string(bus), 1);
      break;
  }
  set("Cash", std::to_string(10 * k), "Cash", static_cast<int>(10 * k));
  return w;
}

// The driver call that reads a stored key back through the game.
std::string readCall(const std::string& key) {
  const auto space = key.find(' ');
  const std::string name = key.substr(0, space);
  const std::string arg = space == std::string::npos ? "" : " " + key.substr(space + 1);
  if (name == "Bus") return "call DataStorage.VehicleStatus" + arg;
  if (name == "upgrade") return "call DataStorage.UpgradeStatus" + arg;
  return "call DataStorage." + name + arg;
}

std::string integrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
      answer.clear();
      while (sqlite3_step(stmt) == SQLITE_ROW)
        answer += (answer.empty() ? "" : "; ") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      sqlite3_finalize(stmt);
    } else {
      answer = sqlite3_errmsg(db);
    }
  }
  sqlite3_close(db);
  return answer;
}

bool anythingSetAside(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

class KilledGame : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  fs::path data = scratch.path() / "data";
  std::map<std::string, int> model;  // the progress after frame `committed`
  long committed = 0;

  void apply(long frame) {
    for (const auto& [key, value] : writeOf(frame).keys) model[key] = value;
  }

  // Starts the game and checks that it holds the progress of one frame in [acked, sent]; brings
  // the model up to that frame.
  void restartAndCheck(GameProcess& game, long acked, long sent) {
    ASSERT_TRUE(game.start(data));
    ASSERT_FALSE(game.run("ads fill off").is_null()) << game.errors();
    const nlohmann::json cash = game.run("call DataStorage.Cash");
    ASSERT_TRUE(cash.contains("result")) << cash.dump() << game.errors();
    const long frame = cash["result"].get<long>() / 10;
    ASSERT_GE(frame, acked) << "a confirmed write was lost";
    ASSERT_LE(frame, sent) << "the balance names a frame never sent";
    ASSERT_EQ(cash["result"].get<long>(), 10 * frame);
    for (long f = committed + 1; f <= frame; ++f) apply(f);
    committed = frame;
    for (const auto& [key, value] : model) {
      const nlohmann::json r = game.run(readCall(key));
      ASSERT_TRUE(r.contains("result")) << key << ": " << r.dump();
      EXPECT_EQ(r["result"], value) << key << " after frame " << frame << " (part of a frame was lost or torn)";
    }
    EXPECT_FALSE(anythingSetAside(data)) << "the store was set aside as damaged";
  }
};

TEST_F(KilledGame, KeepsEveryCommittedValueWhole) {
  const long total = envNumber("BD_KILL_WRITES", 300);
  std::mt19937 dice(static_cast<unsigned>(envNumber("BD_KILL_SEED", 18)));
  long acked = 0, sent = 0, trials = 0;
  GameProcess game;
  while (committed < total) {
    if (dice() % 8 == 0) {
      // Killed while it starts: opening the store, replaying its journal, loading the first scene.
      GameProcess early;
      ASSERT_TRUE(early.start(data));
      ::usleep(std::uniform_int_distribution<unsigned>(0, 20000)(dice));
      early.kill();
      ++trials;
    }
    restartAndCheck(game, acked, sent);
    if (HasFatalFailure() || HasFailure()) break;
    // Up to kMaxAckedPerTrial confirmed writes, then the kill, a little later, with more in flight.
    const long target = committed + std::uniform_int_distribution<long>(0, kMaxAckedPerTrial)(dice);
    sent = committed;
    acked = committed;
    for (; sent < target + kAhead; ++sent) {
      for (const std::string& line : writeOf(sent + 1).lines) ASSERT_TRUE(game.send(line));
      ASSERT_TRUE(game.send("frames 1"));
    }
    while (acked < target) {
      const nlohmann::json r = game.reply();
      ASSERT_FALSE(r.is_null()) << "the game stopped answering: " << game.errors();
      ASSERT_FALSE(r.contains("error")) << r.dump();
      if (r.contains("frames")) ++acked;
    }
    ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(dice));
    game.kill();
    // Confirmations written before the kill landed are still in the pipe.
    for (nlohmann::json r; !(r = game.reply(200)).is_null();)
      if (r.contains("frames")) ++acked;
    ++trials;
    const std::string integrity = integrityCheck(data / "settings.db");
    ASSERT_EQ(integrity, "ok") << "after trial " << trials;
  }
  if (HasFailure()) return;
  restartAndCheck(game, acked, sent);
  EXPECT_EQ(game.finish(), 0);
  std::cout << "[ kills    ] " << trials << " kills over " << committed << " committed writes, no value lost\n";
}

}  // namespace
}  // namespace bd::test
