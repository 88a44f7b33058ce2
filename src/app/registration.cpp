// SPDX-License-Identifier: Apache-2.0
// Registration of every type of the platform and the game, once per process, and the clip
// lengths of the synthesised sounds that scene files may name.
#include "app/app.h"

#include "ads/ads.h"
#include "level/level.h"
#include "level/level_extras.h"
#include "menus/menus.h"
#include "platform/ads/ad_networks.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/model/audio_model.h"
#include "platform/input/game/game_input.h"
#include "platform/path/follower/parabolic_path_follower.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/model/render_model.h"
#include "platform/render/scene/picture_settings.h"
#include "platform/road/road.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/autopilot/autopilot.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/game_state.h"
#include "progress/progress.h"
#include "remote/remote.h"
#include "track/track.h"

#include <string>

namespace bd {

namespace {

// Clip lengths in seconds of the sounds the audio library synthesises (known without making them).
float clipLength(const std::string& name) {
  const double seconds = ClipLibrary::length(name);
  return seconds > 0 ? static_cast<float>(seconds) : -1.0f;
}

}  // namespace

std::vector<Engine::PartMaker> gameParts() {
  return {[] {
    registerAllTypes();
    linkPlatformToGame();
    return EnginePart([] { gameState.reset(); });
  }};
}

void registerAllTypes() {
  if (!Registry::get().firstTime("all")) return;
  registerRenderModel();
  registerUiModel();
  registerAudioModel(clipLength);
  registerPhysicsComponents();
  registerVehicleComponents();
  registerPathFollower();
  registerAutopilot();
  registerRoadTypes();
  registerGameInputTypes();
  registerServiceTypes();
  registerAdNetworks();
  registerProgressTypes();
  registerAdTypes();
  registerRemoteTypes();
  registerLevelTypes();
  registerLevelExtras();
  registerTrackTypes();
  registerMenuTypes();
  registerPictureSettings();
}

}  // namespace bd
