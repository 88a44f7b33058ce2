// SPDX-License-Identifier: Apache-2.0
// What the settings store costs at a frame's end: committing 1,000 changed keys through the store
// against one hand-written SQLite transaction of the same 1,000 upserts, same pragmas, same table,
// on a file of its own. The "ratio" counter is store time over raw time (goal: at most 1.2).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace {

constexpr int kKeys = 1000;

using Clock = std::chrono::steady_clock;

std::filesystem::path benchDir() {
  auto dir = std::filesystem::temp_directory_path() / ("bd-store-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// A third of the keys each are ints, floats and strings, as progress keys are.
struct Frame {
  std::vector<std::string> keys;
  explicit Frame() {
    keys.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) keys.push_back("Stars " + std::to_string(i));
  }
  static int intValue(int i, int round) { return i * 31 + round; }
  static float floatValue(int i, int round) { return static_cast<float>(i) * 0.25f + static_cast<float>(round); }
  static std::string stringValue(int i, int round) {
    return "level " + std::to_string(i) + " round " + std::to_string(round);
  }
};

void writeThroughStore(bd::SettingsStore& store, const Frame& frame, int round) {
  for (int i = 0; i < kKeys; ++i) {
    switch (i % 3) {
      case 0: store.setInt(frame.keys[i], Frame::intValue(i, round)); break;
      case 1: store.setFloat(frame.keys[i], Frame::floatValue(i, round)); break;
      default: store.setString(frame.keys[i], Frame::stringValue(i, round)); break;
    }
  }
}

// The baseline: the same table and pragmas, statements prepared once, one transaction per frame.
class RawStore {
 public:
  explicit RawStore(const std::filesystem::path& file) {
    sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db,
                 "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                 " ivalue INTEGER, fvalue REAL, svalue TEXT) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(m_db,
                       "INSERT INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5)"
                       " ON CONFLICT(key) DO UPDATE SET type = excluded.type, ivalue = excluded.ivalue,"
                       " fvalue = excluded.fvalue, svalue = excluded.svalue",
                       -1, SQLITE_PREPARE_PERSISTENT, &m_upsert, nullptr);
    sqlite3_prepare_v3(m_db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &m_begin, nullptr);
    sqlite3_prepare_v3(m_db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &m_commit, nullptr);
  }
  ~RawStore() {
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_begin);
    sqlite3_finalize(m_commit);
    sqlite3_close_v2(m_db);
  }
  bool ok() const { return m_upsert != nullptr && m_begin != nullptr && m_commit != nullptr; }

  // Values are made before the clock starts, as the store's are made by the frame's writes.
  void commit(const Frame& frame, const std::vector<std::string>& strings, int round) {
    step(m_begin);
    for (int i = 0; i < kKeys; ++i) {
      const std::string& key = frame.keys[i];
      sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(m_upsert, 2, i % 3 + 1);
      switch (i % 3) {
        case 0:
          sqlite3_bind_int(m_upsert, 3, Frame::intValue(i, round));
          sqlite3_bind_null(m_upsert, 4);
          sqlite3_bind_null(m_upsert, 5);
          break;
        case 1: {
          const float f = Frame::floatValue(i, round);
          sqlite3_bind_int64(m_upsert, 3, std::bit_cast<std::uint32_t>(f));
          sqlite3_bind_double(m_upsert, 4, static_cast<double>(f));
          sqlite3_bind_null(m_upsert, 5);
          break;
        }
        default:
          sqlite3_bind_null(m_upsert, 3);
          sqlite3_bind_null(m_upsert, 4);
          sqlite3_bind_text(m_upsert, 5, strings[i].data(), static_cast<int>(strings[i].size()),
                            SQLITE_STATIC);
          break;
      }
      step(m_upsert);
    }
    step(m_commit);
  }

 private:
  static void step(sqlite3_stmt* stmt) {
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
  }
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_upsert = nullptr;
  sqlite3_stmt* m_begin = nullptr;
  sqlite3_stmt* m_commit = nullptr;
};

// Both commits in every iteration, alternating which goes first, so disk weather hits both alike.
void BM_StoreCommitVsRawTransaction(benchmark::State& state) {
  bd::log::setEcho(false);
  const auto dir = benchDir();
  bd::SettingsStore& store = bd::SettingsStore::instance();
  store.resetForTests();
  if (!store.open(dir / "store.db")) {
    state.SkipWithError("cannot open the store file");
    return;
  }
  RawStore raw(dir / "raw.db");
  if (!raw.ok()) {
    state.SkipWithError("cannot open the raw file");
    return;
  }
  const Frame frame;
  std::vector<std::string> strings(kKeys);
  // Both files start with every key present, so every frame's upserts update rows.
  writeThroughStore(store, frame, 0);
  store.commitFrame();
  raw.commit(frame, strings, 0);

  Clock::duration storeTime{}, rawTime{};
  int round = 1;
  for (auto _ : state) {
    for (int i = 2; i < kKeys; i += 3) strings[i] = Frame::stringValue(i, round);
    writeThroughStore(store, frame, round);
    const bool storeFirst = round % 2 == 0;
    Clock::duration storeOnce{}, rawOnce{};
    for (int pass = 0; pass < 2; ++pass) {
      const auto start = Clock::now();
      if ((pass == 0) == storeFirst) {
        store.commitFrame();
        storeOnce = Clock::now() - start;
      } else {
        raw.commit(frame, strings, round);
        rawOnce = Clock::now() - start;
      }
    }
    storeTime += storeOnce;
    rawTime += rawOnce;
    state.SetIterationTime(std::chrono::duration<double>(storeOnce).count());
    ++round;
  }
  if (store.pendingCount() != 0) state.SkipWithError("the store did not commit");
  const double n = static_cast<double>(state.iterations());
  const double storeUs = std::chrono::duration<double, std::micro>(storeTime).count() / n;
  const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / n;
  state.counters["store_us"] = storeUs;
  state.counters["raw_us"] = rawUs;
  state.counters["ratio"] = storeUs / rawUs;
  store.resetForTests();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreCommitVsRawTransaction)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The frame's writes themselves: 1,000 sets into memory, no disk.
void BM_Set1000KeysInMemory(benchmark::State& state) {
  bd::SettingsStore& store = bd::SettingsStore::instance();
  store.resetForTests();
  const Frame frame;
  int round = 0;
  for (auto _ : state) {
    writeThroughStore(store, frame, ++round);
  }
  benchmark::DoNotOptimize(store.pendingCount());
  store.resetForTests();
}
BENCHMARK(BM_Set1000KeysInMemory)->Unit(benchmark::kMicrosecond);

// A read, as the game does many per frame (volumes, cash).
void BM_GetInt(benchmark::State& state) {
  bd::SettingsStore& store = bd::SettingsStore::instance();
  store.resetForTests();
  const Frame frame;
  writeThroughStore(store, frame, 1);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.getInt(frame.keys[static_cast<std::size_t>(i)]));
    i = (i + 3) % kKeys;
  }
  store.resetForTests();
}
BENCHMARK(BM_GetInt);

}  // namespace

