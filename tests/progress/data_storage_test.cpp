// SPDX-License-Identifier: Apache-2.0
// The progress store: its creation step, the duplicate rule, the key spellings and ResetAll().
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/store/settings_store.h"
#include "progress/progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace bd {
namespace {

// A scene file holding `stores` objects that carry DataStorage ("Store0", "Store1", ...).
std::filesystem::path writeScene(const std::string& name, int stores) {
  // Two stores give Store0 and Store1 with a comma between them; zero gives an empty object list,
  // which is still a valid scene.
  std::string objects;
  for (int i = 0; i < stores; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "Store)" + std::to_string(i) +
               R"(", "behaviours": [{"type": "DataStorage"}]})";
  // CTest runs the cases of this file side by side: each process writes its own files.
  const auto file = std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()) + ".json");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the path is returned.
  std::ofstream(file) << R"({"objects": [)" << objects << "]}";
  return file;
}

class DataStorageTest : public ::testing::Test {
 protected:
  // The old scene goes first, while the runtime and settings are still as its objects left them.
  // The log memory is cleared after these resets, so that a later log check sees nothing they
  // wrote.
  void SetUp() override {
    log::setEcho(false);
    SceneManager::get().shutdown();
    Runtime::get().resetForTests();
    SettingsStore::instance().resetForTests();
    gameState.reset();
    log::clearMemory();
    registerProgressTypes();
  }
  void TearDown() override {
    SceneManager::get().shutdown();
    Runtime::get().resetForTests();
  }
  // The name serves both for the file and for the scene. A failed load ends only this helper, not
  // the test that called it.
  static void load(const std::string& name, int stores = 1) {
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadFile(writeScene(name, stores), name, -1, &error)) << error;
  }
  static SettingsStore& prefs() { return SettingsStore::instance(); }
};

TEST_F(DataStorageTest, FreshInstallReadsTheDefaults) {
  load("fresh");
  EXPECT_EQ(DataStorage::Level(), 0);
  EXPECT_EQ(DataStorage::Level2(), 0);
  EXPECT_EQ(DataStorage::CurrentMode(), 0);
  EXPECT_EQ(DataStorage::DrivingSelection(), 0);
  EXPECT_EQ(DataStorage::Cash(), 0);
  EXPECT_EQ(DataStorage::Rating(), 0);
  EXPECT_FLOAT_EQ(DataStorage::SoundVolume(), 0.5f);
  EXPECT_FLOAT_EQ(DataStorage::MusicVolume(), 0.5f);
  for (int n = 0; n < 9; ++n) EXPECT_EQ(DataStorage::VehicleStatus(n), (n == 0 || n == 2) ? 1 : 0) << n;
  // Reads the settings directly: the two starting vehicles must really be stored, not just
  // reported by VehicleStatus().
  EXPECT_EQ(prefs().getInt("Bus 0"), 1);
  EXPECT_EQ(prefs().getInt("Bus 2"), 1);
}

TEST_F(DataStorageTest, TheStoreSurvivesSceneLoads) {
  load("first");
  DataStorage* store = DataStorage::instance.get();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->object().scene(), SceneManager::get().persistentScene());
  // This scene has no store of its own, so the same pointer afterwards means that the first one
  // lived on.
  load("empty", 0);
  EXPECT_EQ(DataStorage::instance.get(), store);
}

TEST_F(DataStorageTest, ADuplicateStoreIsRemovedAndChangesNothing) {
  load("first");
  DataStorage* first = DataStorage::instance.get();
  // Both values differ from what creating a store sets, 0.5 for the volume and 1 for Bus 2, so a
  // duplicate that repeated that step would show up in the checks below.
  DataStorage::MusicVolume(0.1f);
  DataStorage::VehicleStatus(2, 0);  // sold in some later flow: the duplicate must not give it back
  log::clearMemory();
  load("second");
  Runtime::get().frame();  // destroys at the end of the frame
  EXPECT_TRUE(log::contains("Destroy duplicate instance"));
  EXPECT_EQ(DataStorage::instance.get(), first);
  EXPECT_EQ(findObjectsOfType<DataStorage>(true).size(), 1u);
  EXPECT_FLOAT_EQ(DataStorage::MusicVolume(), 0.1f);
  EXPECT_EQ(DataStorage::VehicleStatus(2), 0);
}

TEST_F(DataStorageTest, TwoStoresInOneSceneKeepTheFirst) {
  // Here both stores arrive in the same load, so the first in file order has to win without an
  // earlier scene to help it.
  load("two", 2);
  Runtime::get().frame();
  EXPECT_TRUE(log::contains("Destroy duplicate instance"));
  ASSERT_TRUE(DataStorage::instance);
  EXPECT_EQ(DataStorage::instance->object().name(), "Store0");
}

TEST_F(DataStorageTest, VolumesStartAtHalfEveryLaunch) {
  load("run1");
  DataStorage::MusicVolume(0.1f);
  DataStorage::SoundVolume(0.9f);
  // A new run: the process-wide store object is made again, the stored values remain.
  SceneManager::get().shutdown();
  // The settings are not reset between the runs, so 0.1 and 0.9 are still stored at this point.
  // Creating the new store must overwrite them, whereas a duplicate in a running game must leave
  // them alone.
  load("run2");
  EXPECT_FLOAT_EQ(DataStorage::MusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(DataStorage::SoundVolume(), 0.5f);
}

// Each operation pair writes and reads exactly the key the rest of the game uses.
struct KeyCase {
  const char* key;
  // The pointer types pick the overload: DataStorage::Level given for both members resolves to the
  // setter here and to the getter below.
  void (*write)(int);
  int (*read)();
};
// These wrappers fix the index, so that the numbered operations fit the plain signatures of
// KeyCase.
void stars14(int v) { DataStorage::Stars(14, v); }
int stars14() { return DataStorage::Stars(14); }
void bus3(int v) { DataStorage::VehicleStatus(3, v); }
int bus3() { return DataStorage::VehicleStatus(3); }
void upgrade8(int v) { DataStorage::UpgradeStatus(8, v); }
int upgrade8() { return DataStorage::UpgradeStatus(8); }

// Takes over the resets of DataStorageTest but loads no scene: the operations have to work without
// a store object.
class KeyTest : public DataStorageTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, OperationsUseTheGamesKeys) {
  const KeyCase& c = GetParam();
  // Checks both directions with different values. An operation that kept a copy of its own would
  // still answer 3 after the key is set to 7.
  c.write(3);
  EXPECT_EQ(prefs().getInt(c.key), 3) << c.key;
  prefs().setInt(c.key, 7);
  EXPECT_EQ(c.read(), 7) << c.key;
}

// The keys do not simply repeat the operation names: Rating uses "Rate_Us", DrivingSelection uses
// "DrivingInput", Current_Env uses "CurrentEnv", and "upgrade" is in lower case. Changing a
// spelling would lose touch with values already saved.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(KeyCase{"Stars 14", stars14, stars14}, KeyCase{"Bus 3", bus3, bus3},
                      KeyCase{"upgrade 8", upgrade8, upgrade8},
                      KeyCase{"Level", DataStorage::Level, DataStorage::Level},
                      KeyCase{"Level2", DataStorage::Level2, DataStorage::Level2},
                      KeyCase{"Rate_Us", DataStorage::Rating, DataStorage::Rating},
                      KeyCase{"DrivingInput", DataStorage::DrivingSelection, DataStorage::DrivingSelection},
                      KeyCase{"Cash", DataStorage::Cash, DataStorage::Cash},
                      KeyCase{"Mode2Availability", DataStorage::Mode2Availability, DataStorage::Mode2Availability},
                      KeyCase{"CurrentMode", DataStorage::CurrentMode, DataStorage::CurrentMode},
                      KeyCase{"CurrentEnv", DataStorage::Current_Env, DataStorage::Current_Env},
                      KeyCase{"CurrentVehicle", DataStorage::CurrentVehicle, DataStorage::CurrentVehicle}),
    [](const auto& info) {
      // GoogleTest takes no spaces in a case name, so "Stars 14" becomes Stars14 and "Rate_Us"
      // becomes RateUs. The results must stay unique within the suite.
      std::string n = info.param.key;
      std::erase(n, ' ');
      std::erase(n, '_');
      return n;
    });

TEST_F(DataStorageTest, CashIsNotClamped) {
  DataStorage::Cash(100);
  DataStorage::Cash(DataStorage::Cash() - 250);
  EXPECT_EQ(DataStorage::Cash(), -150);
}

TEST_F(DataStorageTest, ResetAllClearsTheLevelFlagsAndTurnsAutoBrakingOn) {
  DataStorage::level_complete = true;
  DataStorage::Level_Fail = true;
  DataStorage::IsPause = true;
  DataStorage::InBrakezone = true;
  DataStorage::AutoBraking = false;  // switched off in the previous level
  // Any value but 0, the one a run starts with, so that an unwanted reset would be noticed.
  DataStorage::current_level = 9;
  DataStorage::current_vehicle = 4;
  DataStorage::ResetAll();
  EXPECT_FALSE(DataStorage::level_complete);
  EXPECT_FALSE(DataStorage::Level_Fail);
  EXPECT_FALSE(DataStorage::IsPause);
  EXPECT_FALSE(DataStorage::InBrakezone);
  EXPECT_TRUE(DataStorage::AutoBraking);
  EXPECT_EQ(DataStorage::current_level, 9) << "the chosen level and vehicle are never reset";
  EXPECT_EQ(DataStorage::current_vehicle, 4);
}

TEST_F(DataStorageTest, OperationsAreReachableByName) {
  const TypeInfo* type = Registry::get().find("DataStorage");
  ASSERT_NE(type, nullptr);
  const Json args[] = {Json(5), Json(3)};
  // The number of arguments selects the overload: two write, one reads. The operations are static,
  // so no object is passed.
  ASSERT_TRUE(type->findOp("Stars", 2)->call(nullptr, args).ok);
  EXPECT_EQ(prefs().getInt("Stars 5"), 3);
  // The span covers only the first argument, so this asks for the stars of level 5 and gets the 3
  // just written.
  EXPECT_EQ(type->findOp("Stars", 1)->call(nullptr, std::span<const Json>(args, 1)).value, 3);
  // CurrentMode can also be set as a field, and its setter has to end up at the same key as the
  // operation.
  const FieldInfo* mode = type->findField("CurrentMode");
  ASSERT_NE(mode, nullptr);
  std::string error;
  ASSERT_TRUE(mode->setter(nullptr, Json(1), error)) << error;
  EXPECT_EQ(prefs().getInt("CurrentMode"), 1);
}

}  // namespace
}  // namespace bd
