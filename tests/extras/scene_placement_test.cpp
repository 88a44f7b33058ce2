// Where the player meets this work in the game's own scenes: a click on every button, the volume
// sliders, the camera rig and its buttons, the help panel, the hints and the ambient sound of the
// levels, and each small behaviour in at least one scene.
#include "extras_fixture.h"

#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "track/sound_manager.h"

#include <set>

namespace bd::test {
namespace {

class ScenePlacementTest : public ExtrasTest {};

// Every object of the loaded scenes, hidden ones too.
std::vector<SceneObject*> everyObject() {
  std::vector<SceneObject*> out;
  for (Scene* s : SceneManager::get().loadedScenes()) s->forEachObject([&](SceneObject& o) { out.push_back(&o); });
  return out;
}

// The pedals and steering buttons are held while driving rather than clicked: they stay silent.
bool heldWhileDriving(const SceneObject& o) {
  static const std::set<std::string> held{"GasPedal", "BrakePedal", "SteerLeft", "SteerRight"};
  return held.count(o.name()) > 0;
}

TEST_F(ScenePlacementTest, EveryButtonOfEverySceneClicks) {
  for (const BuildEntry& e : SceneManager::get().buildList()) {
    SCOPED_TRACE(e.name);
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadNow(e, &error)) << error;
    std::vector<std::string> silent;
    for (SceneObject* o : everyObject())
      if (o->getBehaviour<Button>() && !o->getBehaviour<ButtonSound>() && !heldWhileDriving(*o)) silent.push_back(o->path());
    std::string all;
    for (const auto& p : silent) all += "\n  " + p;
    EXPECT_TRUE(silent.empty()) << silent.size() << " buttons without a click:" << all;
  }
}

}  // namespace
}  // namespace bd::test
