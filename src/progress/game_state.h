#pragma once
// SPDX-License-Identifier: Apache-2.0
// GameState: every process-wide value of the game in one object, with one reset.
//
// What lives here: the values that describe the run rather than one scene object, which objects
// read without holding the object that writes them:
//   level     the level flags of DataStorage (the choices carried into the gameplay scene and the
//             state of the level being played)
//   clock     the level clock of TimeSystem
//   remote    the remote configuration values of RemoteConfig
//   adverts   the advert start-up flags of PluginsInitialization and the mediation manager's key
//   rewardedAdCompleted  KestrelAdsManager.OnRewardedAdCompletedEvent
// The classes that own these values keep their class-level names as references into this object
// (DataStorage::Level_Fail, RemoteConfig::interstitial_countdown, ...), and the registry lists
// them under those names, so scene files, action lists and the driver reach them as before.
//
// Who writes them: each value's owner as its class says (the level controller, the selection
// screens, the brake zones, the remote configuration, the advert start-up); everything runs on the
// main thread. Registered `instance` references are not kept here: they stay with their classes
// as weak references (InstanceRef, Ref) that read as empty once their object is destroyed, so they
// never need clearing.
//
// When it resets: never during play. A run starts with these values (all flags false, the
// interstitial allowed, countdown 0, no key, no handlers); reset() brings them back, for tests and
// tools that start the game anew inside one process, after the scenes have been torn down. The
// level set-up's own reset of the level flags is DataStorage::ResetAll(), which is another thing
// (it turns auto-braking on).
#include "platform/core/event.h"

#include <string>

namespace bd {

// The level being played and the choices carried into it.
struct LevelFlags {
  int current_level = 0;    // level index 0..14 into MainScript.GameThings
  int current_vehicle = 0;  // vehicle number 0..8 into MainScript.AllPlayers
  bool level_complete = false;
  bool Level_Fail = false;  // a second-chance panel or the fail screen is up
  bool IsPause = false;
  bool InBrakezone = false;  // a brake zone holds the bus back
  bool AutoBraking = false;  // brake zones act; the level set-up turns it on
};

// The level clock.
struct LevelClock {
  float time = 0.0f;       // seconds left; may dip just below 0 on the last frame
  std::string timeFormat;  // the last text the clock produced
  bool check = false;      // the clock counts down only while set
  float TotalTime = 0.0f;  // every allowance set since the last reset, seconds
  // The text last made for the whole seconds in madeFor ("" when none was made yet).
  long long madeFor = 0;
  std::string made;
};

// The remote configuration's values; the start values hold until the first fetch is applied.
struct RemoteValues {
  bool is_initialized = false;
  bool AppOpen = false;
  bool play_interstitial = true;
  int interstitial_countdown = 0;  // seconds of play before the in-level interstitial
};

// The advert start-up flags and the mediation network's app key.
struct AdvertFlags {
  bool isPluginInitialized = false;  // set by the advert start-up, never cleared in a run
  bool isRewarded = false;
  bool isConsent = false;
  std::string appKey;  // handed on by every mediation manager created
};

class GameState {
 public:
  LevelFlags level;
  LevelClock clock;
  RemoteValues remote;
  AdvertFlags adverts;
  // Raised when a rewarded video is earned; its handlers are the run's too.
  static AtomicEvent<> rewardedAdCompleted;

  // Every value back to the start of a run, every handler dropped.
  void reset();
};

// The one game state of the process. Constant-initialised, so it holds its start values before any
// other static object is made.
inline constinit GameState gameState{};

}  // namespace bd
