// SPDX-License-Identifier: Apache-2.0
// The engine owns every process-wide object of the platform: a restart leaves nothing of the run
// before, the scenes go while everything they call on is still there, and an engine made inside
// another gives the outer one back as it was.
#include "platform/engine/engine.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"

#include <gtest/gtest.h>

namespace bd {
namespace {

// Signs off in its destroy step through two process-wide objects, as the advert managers do.
class SignsOff : public Behaviour {
 public:
  static inline int signedOff = 0;
  void onDestroy() override {
    SettingsStore::instance().setInt("Signed off", 1);
    log::info("signed off");
    signedOff = SettingsStore::instance().getInt("Signed off");
  }
};

TEST(Engine, ARestartLeavesNothingOfTheRunBefore) {
  Runtime::get().setTimeScale(0.25f);
  Device::overrideNetwork(false);
  SettingsStore::instance().setInt("Cash", 7);
  SceneObject::create("Left behind");
  int heard = 0;
  Device::lowMemory().subscribe(nullptr, "counter", [&heard] { ++heard; });
  log::info("a line of the run before");
  ASSERT_TRUE(Registry::get().firstTime("a group of types"));

  Engine::current().restart();

  EXPECT_EQ(Runtime::get().timeScale(), 1.0f);
  EXPECT_FALSE(Device::networkOverride().has_value());
  EXPECT_FALSE(SettingsStore::instance().hasKey("Cash"));
  EXPECT_EQ(findObject("Left behind"), nullptr);
  Device::raiseLowMemory();
  EXPECT_EQ(heard, 0) << "the handler went with the event";
  EXPECT_FALSE(log::contains("a line of the run before"));
  EXPECT_TRUE(Registry::get().firstTime("a group of types")) << "a new registry registers every group again";
  EXPECT_NE(Registry::get().find("Behaviour"), nullptr) << "with the base types";
}

TEST(Engine, TheScenesGoWhileEverythingTheyCallOnIsStillThere) {
  SignsOff::signedOff = 0;
  {
    Engine inner;
    SceneObject::create("Manager")->addBehaviour<SignsOff>();
  }
  EXPECT_EQ(SignsOff::signedOff, 1);
}

TEST(Engine, AnEngineMadeInsideAnotherGivesTheOuterOneBack) {
  SettingsStore::instance().setInt("Outer", 1);
  SettingsStore* outer = &SettingsStore::instance();
  Scene* outerScene = SceneManager::get().activeScene();
  {
    Engine inner;
    EXPECT_NE(&SettingsStore::instance(), outer);
    EXPECT_FALSE(SettingsStore::instance().hasKey("Outer"));
    EXPECT_EQ(&Engine::current(), &inner);
    SceneObject::create("Inner object");
  }
  EXPECT_EQ(&SettingsStore::instance(), outer);
  EXPECT_EQ(SettingsStore::instance().getInt("Outer"), 1);
  EXPECT_EQ(SceneManager::get().activeScene(), outerScene);
  EXPECT_EQ(findObject("Inner object"), nullptr);
  SettingsStore::instance().deleteKey("Outer");
}

}  // namespace
}  // namespace bd
