// SPDX-License-Identifier: Apache-2.0
#include "progress/data_storage.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/store/settings_store.h"

namespace bd {
namespace {

// Settings-store keys owned by the progress store.
constexpr const char* kSound = "Sound";
constexpr const char* kMusic = "Music";
constexpr const char* kCurrentMode = "CurrentMode";
constexpr const char* kCurrentEnv = "CurrentEnv";
constexpr const char* kCurrentVehicle = "CurrentVehicle";
constexpr const char* kLevel = "Level";
constexpr const char* kLevel2 = "Level2";
constexpr const char* kRateUs = "Rate_Us";
constexpr const char* kDrivingInput = "DrivingInput";
constexpr const char* kCash = "Cash";
// The blank is part of the stored key: vehicle 2 is kept under "Bus 2". Changing a prefix would
// orphan the values already saved.
constexpr const char* kBusPrefix = "Bus ";
constexpr const char* kUpgradePrefix = "upgrade ";
constexpr const char* kStarsPrefix = "Stars ";
constexpr const char* kMode2 = "Mode2Availability";

// Volumes every launch starts with (0..1).
constexpr float kStartVolume = 0.5f;

// Nothing is cached in this file: each getter below asks the store again, and each setter hands
// its value straight on.
SettingsStore& store() { return SettingsStore::instance(); }

// A per-vehicle or per-level key: the prefix with its trailing blank, then the plain decimal number.
std::string numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

}  // namespace

// The overloads work in pairs throughout: with a value the call writes, without one it reads. The
// volume is not clamped to 0..1 here.
void DataStorage::SoundVolume(float volume) { store().setFloat(kSound, volume); }
float DataStorage::SoundVolume() { return store().getFloat(kSound); }
void DataStorage::MusicVolume(float volume) { store().setFloat(kMusic, volume); }
float DataStorage::MusicVolume() { return store().getFloat(kMusic); }

int DataStorage::CurrentMode() { return store().getInt(kCurrentMode); }
void DataStorage::CurrentMode(int mode) { store().setInt(kCurrentMode, mode); }
int DataStorage::Current_Env() { return store().getInt(kCurrentEnv); }
void DataStorage::Current_Env(int env) { store().setInt(kCurrentEnv, env); }
// Separate from the static field current_vehicle: writing one does not update the other.
int DataStorage::CurrentVehicle() { return store().getInt(kCurrentVehicle); }
void DataStorage::CurrentVehicle(int vehicle) { store().setInt(kCurrentVehicle, vehicle); }

// The stored number, independent of the in-memory current_level. Level2 has its own key, so the
// two never overwrite each other.
void DataStorage::Level(int level) { store().setInt(kLevel, level); }
int DataStorage::Level() { return store().getInt(kLevel); }
void DataStorage::Level2(int level) { store().setInt(kLevel2, level); }
int DataStorage::Level2() { return store().getInt(kLevel2); }

void DataStorage::Rating(int rated) { store().setInt(kRateUs, rated); }
int DataStorage::Rating() { return store().getInt(kRateUs); }
void DataStorage::DrivingSelection(int input) { store().setInt(kDrivingInput, input); }
int DataStorage::DrivingSelection() { return store().getInt(kDrivingInput); }
// Replaces the whole balance. To add 50 a caller writes Cash(Cash() + 50); nothing here stops the
// balance from going below zero.
void DataStorage::Cash(int balance) { store().setInt(kCash, balance); }
int DataStorage::Cash() { return store().getInt(kCash); }

// The status is a plain int, with 1 marking an owned vehicle as in onCreate(). The number is not
// checked, so a wrong one simply makes another key.
void DataStorage::VehicleStatus(int car_number, int value) { store().setInt(numbered(kBusPrefix, car_number), value); }
int DataStorage::VehicleStatus(int car_number) { return store().getInt(numbered(kBusPrefix, car_number)); }
// One int per vehicle, under a key such as "upgrade 2", so each write replaces that vehicle's
// earlier value.
void DataStorage::UpgradeStatus(int car_number, int value) {
  store().setInt(numbered(kUpgradePrefix, car_number), value);
}
int DataStorage::UpgradeStatus(int car_number) { return store().getInt(numbered(kUpgradePrefix, car_number)); }
// A lower count overwrites a higher one; a caller that wants to keep the best result has to
// compare first.
void DataStorage::Stars(int level_number, int count) { store().setInt(numbered(kStarsPrefix, level_number), count); }
int DataStorage::Stars(int level_number) { return store().getInt(numbered(kStarsPrefix, level_number)); }
void DataStorage::Mode2Availability(int available) { store().setInt(kMode2, available); }
int DataStorage::Mode2Availability() { return store().getInt(kMode2); }

// Resets only the in-memory flags of a run. The settings store, current_level and current_vehicle
// are left alone, and AutoBraking goes back to true, not false.
void DataStorage::ResetAll() {
  level_complete = false;
  Level_Fail = false;
  IsPause = false;
  InBrakezone = false;
  AutoBraking = true;
}

// The claim has to come first: the writes below go to the shared store, so a second object running
// them would put the volumes back to 0.5 in the middle of a session.
void DataStorage::onCreate() {
  // A scene that brings a second store: the registered one and every stored value stay as they are.
  if (!instance.claimOrLeave(*this)) return;
  // Written without looking at what is stored, so volumes saved in an earlier session are replaced
  // by 0.5.
  SoundVolume(kStartVolume);
  MusicVolume(kStartVolume);
  // Vehicles 0 and 2 are owned from the first run.
  VehicleStatus(0, 1);
  // The other vehicles get no write here and keep whatever status is stored.
  VehicleStatus(2, 1);
}

// Stored values and the static flags outlive the object; only the registration is given up.
void DataStorage::onDestroy() { instance.release(*this); }

// Registers the statics by name. Because getter and setter share a name, a bare &Level would be
// ambiguous; the casts to these pointer types pick the overload. G and FG read, S and FS write,
// while G1 and S2 also take the vehicle or level number first.
void DataStorage::describe(TypeBuilder<DataStorage>& t) {
  using G = int (*)();
  using S = void (*)(int);
  using FG = float (*)();
  using FS = void (*)(float);
  using G1 = int (*)(int);
  using S2 = void (*)(int, int);
  // Fields are registered by address, so reads and writes go directly to the variable. The three
  // properties go through their getter and setter and so reach the settings store. The remaining
  // entries are calls, with both overloads registered under one name and told apart by their
  // parameters.
  t.staticField("instance", instance.asRef())
      .staticField("current_level", &current_level)
      .staticField("current_vehicle", &current_vehicle)
      .staticField("level_complete", &level_complete)
      .staticField("Level_Fail", &Level_Fail)
      .staticField("IsPause", &IsPause)
      .staticField("InBrakezone", &InBrakezone)
      .staticField("AutoBraking", &AutoBraking)
      .staticProperty("CurrentMode", static_cast<G>(&CurrentMode), static_cast<S>(&CurrentMode))
      .staticProperty("Current_Env", static_cast<G>(&Current_Env), static_cast<S>(&Current_Env))
      .staticProperty("CurrentVehicle", static_cast<G>(&CurrentVehicle), static_cast<S>(&CurrentVehicle))
      .staticOp("SoundVolume", static_cast<FS>(&SoundVolume))
      .staticOp("SoundVolume", static_cast<FG>(&SoundVolume))
      .staticOp("MusicVolume", static_cast<FS>(&MusicVolume))
      .staticOp("MusicVolume", static_cast<FG>(&MusicVolume))
      .staticOp("Level", static_cast<S>(&Level))
      .staticOp("Level", static_cast<G>(&Level))
      .staticOp("Level2", static_cast<S>(&Level2))
      .staticOp("Level2", static_cast<G>(&Level2))
      .staticOp("Rating", static_cast<S>(&Rating))
      .staticOp("Rating", static_cast<G>(&Rating))
      .staticOp("DrivingSelection", static_cast<S>(&DrivingSelection))
      .staticOp("DrivingSelection", static_cast<G>(&DrivingSelection))
      .staticOp("Cash", static_cast<S>(&Cash))
      .staticOp("Cash", static_cast<G>(&Cash))
      .staticOp("VehicleStatus", static_cast<S2>(&VehicleStatus))
      .staticOp("VehicleStatus", static_cast<G1>(&VehicleStatus))
      .staticOp("UpgradeStatus", static_cast<S2>(&UpgradeStatus))
      .staticOp("UpgradeStatus", static_cast<G1>(&UpgradeStatus))
      .staticOp("Stars", static_cast<S2>(&Stars))
      .staticOp("Stars", static_cast<G1>(&Stars))
      .staticOp("Mode2Availability", static_cast<S>(&Mode2Availability))
      .staticOp("Mode2Availability", static_cast<G>(&Mode2Availability))
      .staticOp("ResetAll", &ResetAll);
}

}  // namespace bd
