// SPDX-License-Identifier: Apache-2.0
// Values, types and keys of the settings store: what the game reads back in this run and the next.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "store_fixture.h"

namespace bd::test {
namespace {

using Type = SettingsStore::Type;

TEST_F(StoreTest, MissingKeysReadTheDefaults) {
  ASSERT_TRUE(store().open(file()));
  EXPECT_EQ(store().getInt("Cash"), 0);
  EXPECT_EQ(store().getFloat("Music"), 0.0f);
  EXPECT_EQ(store().getString("timeFormat"), "");
  EXPECT_EQ(store().getInt("Cash", 1000), 1000);
  EXPECT_EQ(store().getFloat("Music", 0.3f), 0.3f);
  EXPECT_EQ(store().getString("timeFormat", "00:00"), "00:00");
  EXPECT_FALSE(store().hasKey("Cash"));
  EXPECT_EQ(store().typeOf("Cash"), Type::None);
  EXPECT_EQ(store().pendingCount(), 0u);  // reading writes nothing
}

// A key read as another type than it was stored with reads that type's default, and the stored
// value is untouched by the wrong read.
struct StoredAs {
  const char* name;
  Type type;
};

class TypeMismatch : public StoreTest, public ::testing::WithParamInterface<StoredAs> {};

TEST_P(TypeMismatch, OnlyTheStoredTypeReadsTheValue) {
  ASSERT_TRUE(store().open(file()));
  const Type type = GetParam().type;
  switch (type) {
    case Type::Int: store().setInt("k", 42); break;
    case Type::Float: store().setFloat("k", 2.5f); break;
    case Type::String: store().setString("k", "forty-two"); break;
    case Type::None: break;
  }
  for (int run = 0; run < 2; ++run) {  // in this run, then from the file in the next
    SCOPED_TRACE(run == 0 ? "in memory" : "after reopening");
    EXPECT_TRUE(store().hasKey("k"));
    EXPECT_EQ(store().typeOf("k"), type);
    EXPECT_EQ(store().getInt("k"), type == Type::Int ? 42 : 0);
    EXPECT_EQ(store().getInt("k", -7), type == Type::Int ? 42 : -7);
    EXPECT_EQ(store().getFloat("k"), type == Type::Float ? 2.5f : 0.0f);
    EXPECT_EQ(store().getFloat("k", -7.5f), type == Type::Float ? 2.5f : -7.5f);
    EXPECT_EQ(store().getString("k"), type == Type::String ? "forty-two" : "");
    EXPECT_EQ(store().getString("k", "x"), type == Type::String ? "forty-two" : "x");
    if (run == 0) reopen();
  }
}

INSTANTIATE_TEST_SUITE_P(Types, TypeMismatch,
                         ::testing::Values(StoredAs{"Int", Type::Int}, StoredAs{"Float", Type::Float},
                                           StoredAs{"String", Type::String}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, AWriteReplacesTheKeysType) {
  ASSERT_TRUE(store().open(file()));
  store().setInt("CurrentEnv", 3);
  store().commitFrame();
  store().setString("CurrentEnv", "Snow");
  store().commitFrame();
  reopen();
  EXPECT_EQ(store().typeOf("CurrentEnv"), Type::String);
  EXPECT_EQ(store().getString("CurrentEnv"), "Snow");
  EXPECT_EQ(store().getInt("CurrentEnv", -1), -1);
  const auto disk = readDisk(file());
  ASSERT_EQ(disk.count("CurrentEnv"), 1u);
  EXPECT_FALSE(disk.at("CurrentEnv").ivalue.has_value());  // no stale int left in the row
}

TEST_F(StoreTest, IntsKeepTheirWholeRange) {
  ASSERT_TRUE(store().open(file()));
  const int values[] = {0, -1, 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  for (int i = 0; i < 5; ++i) store().setInt("i" + std::to_string(i), values[i]);
  reopen();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(store().getInt("i" + std::to_string(i)), values[i]) << i;
}

// Floats come back with the very same bits, including the values a REAL column would bend.
TEST_F(StoreTest, FloatsRoundTripBitExactly) {
  const float values[] = {
      0.1f,
      1.0f / 3.0f,
      0.8f,
      -0.0f,
      std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::min(),
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::lowest(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::bit_cast<float>(std::uint32_t{0x7fc00001}),  // a NaN with a payload
      16777217.0f,                                        // above the last exactly-odd float
  };
  ASSERT_TRUE(store().open(file()));
  for (std::size_t i = 0; i < std::size(values); ++i) store().setFloat("f" + std::to_string(i), values[i]);
  reopen();
  const auto disk = readDisk(file());
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const std::string key = "f" + std::to_string(i);
    SCOPED_TRACE(key);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store().getFloat(key)), std::bit_cast<std::uint32_t>(values[i]));
    // The column another reader sees is the REAL of the float, wherever a REAL can hold it.
    ASSERT_EQ(disk.count(key), 1u);
    if (!std::isnan(values[i])) {
      ASSERT_TRUE(disk.at(key).fvalue.has_value());
      EXPECT_EQ(*disk.at(key).fvalue, static_cast<double>(values[i]));
    }
  }
}

// Keys and values come from scene files and the driver; none of them is ever read as SQL.
TEST_F(StoreTest, AwkwardKeysAndValuesRoundTripExactly) {
  const std::vector<std::string> texts = {
      "it's",
      "say \"hi\"",
      "a;b;c",
      "'); DROP TABLE prefs; --",
      "\"; DELETE FROM prefs WHERE 1=1; --",
      "SELECT * FROM prefs",
      "key' OR '1'='1",
      "?1",
      "Bus 0",
      "Stars 14",
      "",
      " ",
      "Üben ß ключ 日本語 🚌",
      std::string("nul\0inside", 10),
      std::string(5000, 'x'),
  };
  ASSERT_TRUE(store().open(file()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    store().setString(texts[i], texts[texts.size() - 1 - i]);
    store().setInt("int:" + texts[i], static_cast<int>(i));
  }
  store().commitFrame();
  reopen();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store().typeOf(texts[i]), Type::String);
    EXPECT_EQ(store().getString(texts[i]), texts[texts.size() - 1 - i]);
    EXPECT_EQ(store().getInt("int:" + texts[i]), static_cast<int>(i));
  }
  // Nothing else was created or lost: the table still holds exactly these keys.
  EXPECT_EQ(readDisk(file()).size(), 2 * texts.size());
}

TEST_F(StoreTest, HasKeyDeleteKeyAndDeleteAll) {
  ASSERT_TRUE(store().open(file()));
  store().setInt("Cash", 1000);
  store().setFloat("Sound", 0.5f);
  store().setString("CurrentVehicle", "Bus 2");
  store().commitFrame();

  store().deleteKey("Cash");
  store().deleteKey("NeverStored");  // harmless
  EXPECT_FALSE(store().hasKey("Cash"));
  EXPECT_EQ(store().getInt("Cash", 5), 5);
  EXPECT_TRUE(store().hasKey("Sound"));
  store().commitFrame();
  reopen();
  EXPECT_FALSE(store().hasKey("Cash"));
  EXPECT_EQ(store().getFloat("Sound"), 0.5f);

  store().deleteAll();
  EXPECT_FALSE(store().hasKey("Sound"));
  EXPECT_FALSE(store().hasKey("CurrentVehicle"));
  store().commitFrame();
  reopen();
  EXPECT_FALSE(store().hasKey("Sound"));
  EXPECT_FALSE(store().hasKey("CurrentVehicle"));
  EXPECT_TRUE(readDisk(file()).empty());
}

// Before open() the store is memory only; what was written then is kept on top of the file.
TEST_F(StoreTest, WritesBeforeOpenLandOnTopOfTheFile) {
  ASSERT_TRUE(store().open(file()));
  store().setInt("Level", 3);
  store().setInt("Cash", 50);
  store().setString("Old", "gone soon");
  store().close();
  // Make the memory forget while keeping the file, then use the store without a file.
  std::filesystem::rename(file(), dir() / "keep.db");
  store().resetForTests();
  std::filesystem::rename(dir() / "keep.db", file());

  EXPECT_FALSE(store().isOpen());
  store().setInt("Cash", 75);
  store().deleteKey("Old");
  store().setFloat("Music", 0.3f);
  store().commitFrame();  // nothing to commit to: the changes wait
  EXPECT_EQ(store().pendingCount(), 3u);
  EXPECT_EQ(store().getInt("Cash"), 75);

  ASSERT_TRUE(store().open(file()));
  EXPECT_EQ(store().getInt("Level"), 3);   // from the file
  EXPECT_EQ(store().getInt("Cash"), 75);   // the newer in-memory write wins
  EXPECT_FALSE(store().hasKey("Old"));     // deleted before the file was open
  EXPECT_EQ(store().getFloat("Music"), 0.3f);
  store().commitFrame();
  EXPECT_EQ(store().pendingCount(), 0u);
  reopen();
  EXPECT_EQ(store().getInt("Level"), 3);
  EXPECT_EQ(store().getInt("Cash"), 75);
  EXPECT_FALSE(store().hasKey("Old"));
}

TEST_F(StoreTest, CloseKeepsValuesReadableAndOpeningAnotherFileSwitches) {
  ASSERT_TRUE(store().open(file("a.db")));
  store().setInt("which", 1);
  ASSERT_TRUE(store().open(file("b.db")));  // commits and closes a.db first
  EXPECT_FALSE(store().hasKey("which"));
  store().setInt("which", 2);
  store().close();
  EXPECT_FALSE(store().isOpen());
  EXPECT_EQ(store().getInt("which"), 2);
  EXPECT_EQ(readDisk(file("a.db")).at("which").ivalue, 1);
  EXPECT_EQ(readDisk(file("b.db")).at("which").ivalue, 2);
  ASSERT_TRUE(store().open(file("a.db")));
  EXPECT_EQ(store().getInt("which"), 1);
}

TEST_F(StoreTest, OpenCreatesMissingFolders) {
  const auto nested = dir() / "data" / "saves" / "settings.db";
  ASSERT_TRUE(store().open(nested));
  store().setInt("x", 1);
  store().flush();
  EXPECT_EQ(readDisk(nested).size(), 1u);
}

TEST_F(StoreTest, WithoutAUsableFolderItWorksInMemory) {
  writeBytes(dir() / "plain-file", "not a folder");
  const auto impossible = dir() / "plain-file" / "settings.db";
  EXPECT_FALSE(store().open(impossible));
  EXPECT_FALSE(store().isOpen());
  EXPECT_TRUE(log::contains("memory only"));
  store().setInt("Cash", 10);
  store().commitFrame();
  EXPECT_EQ(store().getInt("Cash"), 10);
  EXPECT_EQ(readBytes(dir() / "plain-file"), "not a folder");  // nothing was moved or touched
}

TEST_F(StoreTest, ResetForTestsForgetsMemoryAndFile) {
  ASSERT_TRUE(store().open(file()));
  store().setInt("Cash", 10);
  store().flush();
  store().resetForTests();
  EXPECT_FALSE(store().isOpen());
  EXPECT_FALSE(store().hasKey("Cash"));
  EXPECT_EQ(store().pendingCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(file()));
  ASSERT_TRUE(store().open(file()));
  EXPECT_FALSE(store().hasKey("Cash"));
}

// Main thread only by design, but a stray call from another thread must not bring the game down.
TEST_F(StoreTest, CallsFromSeveralThreadsDoNotCrash) {
  ASSERT_TRUE(store().open(file()));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 300; ++i) {
        const std::string key = "t" + std::to_string(t) + "/" + std::to_string(i % 17);
        store().setInt(key, i);
        store().setString("shared", key);
        (void)store().getString("shared");
        if (i % 50 == 0) store().commitFrame();
        if (i % 97 == 0) store().deleteKey(key);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  store().commitFrame();
  EXPECT_EQ(store().pendingCount(), 0u);
  const auto disk = readDisk(file());
  for (int t = 0; t < 4; ++t) {
    // Each thread's last write to its key 299 % 17 is the value 299.
    EXPECT_EQ(disk.at("t" + std::to_string(t) + "/" + std::to_string(299 % 17)).ivalue, 299);
  }
}

}  // namespace
}  // namespace bd::test
