/*
 * Starts each physics test from a reset physics system and empty game links, and gives it the
 * means to load a scene from JSON text, run frames until something happens and look up a behaviour
 * by object path. SetUp registers the component types before a test can load a scene that names
 * them. The physics system, the links and the input override are process-wide, so they are put
 * back here and do not carry over from one test to the next. Listener is there for scenes that
 * need to record trigger and contact reports; a test that names it must call registerListener()
 * before loading.
 */
#pragma once
// SPDX-License-Identifier: Apache-2.0
// A clean runtime with physics, and scenes built from JSON text.
#include "../core/core_fixture.h"

#include "platform/audio/model/audio_model.h"
#include "platform/core/scene_loader.h"
#include "platform/path/follower/parabolic_path_follower.h"
#include "platform/physics/components/physics_components.h"
#include "platform/vehicle/controller/vehicle_controller.h"

#include <algorithm>
#include <fstream>

namespace bd::test {

class PhysicsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    registerVehicleComponents();
    registerPathFollower();
    registerAudioModel([](const std::string&) { return 1.0f; });
    PhysicsSystem::get().resetForTests();
    Runtime::get().setPhysics(&PhysicsSystem::get());
    // Hooks set by an earlier test may capture that test's fixture, so both links are replaced by
    // empty ones.
    VehicleGameLink::get() = VehicleGameLink{};
    PathGameLink::get() = PathGameLink{};
    VehicleController::setInputOverride(std::nullopt);
  }
  void TearDown() override {
    CoreTest::TearDown();
    PhysicsSystem::get().resetForTests();
    VehicleController::setInputOverride(std::nullopt);
  }
  void load(const std::string& json) {
    const auto file = tempFile("physics_scene.json");
    std::ofstream(file) << json;
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadFile(file, "Test", 0, &error)) << error;
  }
  template <class F>
  static void until(F&& done, int maxFrames = 600) {
    // The condition is tested before each frame, so one that already holds runs none. Running out
    // of frames is not reported: the caller has to check the result.
    for (int i = 0; i < maxFrames && !done(); ++i) frames(1);
  }
  template <class T>
  T* at(const std::string& path) {
    // A wrong path and a missing behaviour both give null.
    SceneObject* o = findObject(path);
    return o ? o->getBehaviour<T>() : nullptr;
  }
};

// Records the hooks it hears, with the name of the other collider's object.
class Listener : public Behaviour {
 public:
  std::vector<std::string> heard;
  int stays = 0;
  void onTriggerEnter(Collider& c) override { heard.push_back("enter:" + c.object().name()); }
  void onTriggerStay(Collider&) override { ++stays; }
  void onTriggerExit(Collider& c) override { heard.push_back("exit:" + c.object().name()); }
  void onCollisionEnter(Contact& c) override { heard.push_back("hit:" + c.collider->object().name()); }
  void onCollisionStay(Contact&) override { ++stays; }
  static void describe(TypeBuilder<Listener>&) {}
};

inline void registerListener() { Registry::get().add<Listener>("Listener"); }

}  // namespace bd::test
