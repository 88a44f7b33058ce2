// SPDX-License-Identifier: Apache-2.0
// The nine buses as the game's scenes hold them (the showroom includes the gameplay scene's
// vehicles): each look stands on the ground under the middle of its bus, faces +Z, and its wheels
// stand where its model puts them; each driving prefab carries the camera anchors the game's views
// need; each model keeps to a small budget; and the bars the buses drive with are the bars the
// garage shows.
#include "../core/core_fixture.h"

#include "platform/audio/model/audio_model.h"
#include "platform/core/scene_loader.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/model/model_renderer.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "track/track.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace bd {
namespace {

struct Box {
  glm::vec3 lo{1e9f}, hi{-1e9f};
  void add(const glm::vec3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  glm::vec3 centre() const { return (lo + hi) * 0.5f; }
};

// The box of a node's meshes in its own frame (with the nodes below it), optionally only those of
// one material.
Box boundsOf(const ModelAsset& m, int node, const char* material = nullptr) {
  Box b;
  const glm::mat4 base = glm::inverse(m.nodeToModel(node));
  std::vector<int> todo{node};
  while (!todo.empty()) {
    const int n = todo.back();
    todo.pop_back();
    const glm::mat4 place = base * m.nodeToModel(n);
    for (int i : m.nodes[std::size_t(n)].meshes) {
      const ModelMesh& mesh = m.meshes[std::size_t(i)];
      if (material && (mesh.material < 0 || m.materials[std::size_t(mesh.material)]->name.find(material) == std::string::npos))
        continue;
      for (const glm::vec3& p : mesh.data->positions) b.add(glm::vec3(place * glm::vec4(p, 1)));
    }
    for (int c : m.nodes[std::size_t(n)].children) todo.push_back(c);
  }
  return b;
}

class LooksTest : public test::CoreTest {
 protected:
  static inline const std::filesystem::path kAssets = std::filesystem::path(BD_SOURCE_DIR) / "assets";
  void SetUp() override {
    CoreTest::SetUp();
    registerUiModel();
    registerTrackTypes();  // the prefabs carry track behaviours too (the high brake light's glow)
    registerVehicleComponents();
    registerAudioModel([](const std::string& n) { return n == "engine" ? 2.0f : -1.0f; });
    SceneLoader::setAssetsRoot(kAssets);
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadFile(kAssets / "scenes/buses/showroom.json", "Showroom", 0, &error)) << error;
  }
  void TearDown() override {
    SceneLoader::setAssetsRoot({});
    CoreTest::TearDown();
  }
  static SceneObject* bus(int n) { return findObject("Vehicles/Bus " + std::to_string(n)); }
  static const ModelRenderer& part(int n, const std::string& child) {
    return *bus(n)->findChild("Model/" + child)->getBehaviour<ModelRenderer>();
  }
};

TEST_F(LooksTest, EachLookStandsOnTheGroundUnderTheMiddleOfItsBusFacingForward) {
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE("bus " + std::to_string(n));
    const ModelRenderer& body = part(n, "Body");
    const ModelAsset& m = *body.model.model;
    const Box b = boundsOf(m, body.model.node);
    EXPECT_NEAR(b.centre().x, 0.0f, 0.05f);
    EXPECT_NEAR(b.centre().z, 0.0f, 0.6f);
    EXPECT_GT(b.lo.y, 0.1f) << "the body clears the ground";
    EXPECT_LT(b.lo.y, 0.5f) << "the body sits near the ground";
    // The lamps and the route sign glow at the front, the brake lights at the back.
    EXPECT_GT(boundsOf(m, body.model.node, "#Lamps").centre().z, b.hi.z * 0.5f);
    const ModelRenderer& brake = part(n, "Brake Lights");
    EXPECT_LT(boundsOf(m, brake.model.node).centre().z, b.lo.z * 0.9f);
    EXPECT_FALSE(bus(n)->findChild("Model/Brake Lights")->activeSelf()) << "lit only while braking";
  }
}

TEST_F(LooksTest, WheelsStandWhereTheModelPutsThemWithTheRadiusTheBusDrivesOn) {
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE("bus " + std::to_string(n));
    const VehicleController* vc = bus(n)->getBehaviour<VehicleController>();
    SceneObject* look = bus(n)->findChild("Model");
    // The look hangs a wheel's radius below the bus's origin, which is at the wheels' centres.
    EXPECT_NEAR(look->transform().localPosition().y, -vc->wheelRadius, 1e-4f);
    std::vector<Transform*> wheels;
    for (const auto* list : {&vc->wheels, &vc->trailingWheels})
      for (const Ref<Transform>& w : *list) wheels.push_back(w.get());
    ASSERT_GE(wheels.size(), 4u);
    for (Transform* w : wheels) {
      ASSERT_NE(w, nullptr);
      SCOPED_TRACE(w->object()->name());
      const ModelRenderer* mr = w->object()->getBehaviour<ModelRenderer>();
      ASSERT_NE(mr, nullptr);
      const ModelAsset& m = *mr->model.model;
      const int node = mr->model.node;
      EXPECT_EQ(m.nodes[std::size_t(node)].name, w->object()->name());
      EXPECT_LT(glm::distance(w->localPosition(), glm::vec3(m.nodeToModel(node)[3])), 1e-3f);
      // A wheel's mesh is centred on its node and as tall as the bus's wheels.
      const Box b = boundsOf(m, node);
      EXPECT_LT(glm::length(b.centre()), 0.02f);
      EXPECT_NEAR((b.hi.y - b.lo.y) / 2.0f, vc->wheelRadius, 0.01f);
      EXPECT_NEAR(w->localPosition().y, vc->wheelRadius, 0.01f) << "standing on the ground";
    }
    // Left then right on each axle, front to back.
    for (std::size_t i = 0; i + 1 < wheels.size(); i += 2) {
      EXPECT_LT(wheels[i]->localPosition().x, 0.0f);
      EXPECT_GT(wheels[i + 1]->localPosition().x, 0.0f);
      if (i >= 2) {
        EXPECT_LT(wheels[i]->localPosition().z, wheels[i - 2]->localPosition().z);
      }
    }
  }
}

TEST_F(LooksTest, EachBusCarriesTheCameraAnchorsOfTheGamesViews) {
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE("bus " + std::to_string(n));
    Transform& t = bus(n)->transform();
    ASSERT_GE(t.childCount(), 7);
    EXPECT_EQ(t.child(0)->object()->name(), "Model") << "the follow view follows the bus itself";
    EXPECT_EQ(t.child(6)->object()->name(), "Passenger");
    // The passenger sits inside the body, above its floor, looking ahead.
    const ModelRenderer& body = part(n, "Body");
    const Box b = boundsOf(*body.model.model, body.model.node);
    const glm::vec3 look = t.child(0)->localPosition();
    const glm::vec3 seat = t.child(6)->localPosition() - look;  // in the look's frame
    EXPECT_GT(seat.x, b.lo.x + 0.3f);
    EXPECT_LT(seat.x, b.hi.x - 0.3f);
    EXPECT_GT(seat.z, b.lo.z + 1.0f);
    EXPECT_LT(seat.z, b.hi.z - 1.0f);
    EXPECT_GT(seat.y, 1.2f);
    EXPECT_LT(seat.y, b.hi.y - 0.3f);
    EXPECT_GT(t.child(6)->forward().z, 0.95f);
    // The fixed views stand outside the body.
    for (int c = 1; c < 6; ++c) {
      const glm::vec3 p = t.child(c)->localPosition() - look;
      const bool outside = p.x < b.lo.x || p.x > b.hi.x || p.z < b.lo.z || p.z > b.hi.z || p.y > b.hi.y;
      EXPECT_TRUE(outside) << t.child(c)->object()->name();
    }
  }
}

TEST_F(LooksTest, EveryModelKeepsToASmallBudget) {
  // Levels draw one bus; the garage draws all nine, in one frame with everything else.
  std::size_t all = 0;
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE("bus " + std::to_string(n));
    const ModelAsset& m = *part(n, "Body").model.model;
    EXPECT_LE(m.triangleCount(), 6000u);
    EXPECT_LE(m.materials.size(), 4u);
    // One draw a mesh: the body's few materials, each wheel, the brake lights.
    EXPECT_LE(m.meshCount(), 12u);
    all += m.triangleCount();
  }
  EXPECT_LE(all, 40000u);
}

TEST_F(LooksTest, TheBarsTheBusesDriveWithAreTheBarsTheGarageShows) {
  const auto garage = kAssets / "scenes/selection.json";
  if (!std::filesystem::exists(garage)) GTEST_SKIP() << "no garage scene yet";
  std::ifstream in(garage);
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, true, true);
  const nlohmann::json* ratings = nullptr;
  std::vector<const nlohmann::json*> todo{&doc};
  while (!todo.empty() && !ratings) {
    const nlohmann::json* j = todo.back();
    todo.pop_back();
    if (j->is_object() && j->contains("TrainSpec")) ratings = &(*j)["TrainSpec"];
    else if (j->is_structured())
      for (const auto& v : *j) todo.push_back(&v);
  }
  ASSERT_NE(ratings, nullptr) << "the garage has no TrainSpec";
  ASSERT_EQ(ratings->size(), 9u);
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE("bus " + std::to_string(n));
    const VehicleController* vc = bus(n)->getBehaviour<VehicleController>();
    EXPECT_EQ(vc->vehicleNumber, n);
    EXPECT_EQ(vc->rating.speed, (*ratings)[std::size_t(n)]["speed"].get<int>());
    EXPECT_EQ(vc->rating.Power, (*ratings)[std::size_t(n)]["Power"].get<int>());
    EXPECT_EQ(vc->rating.ChargeCapacity, (*ratings)[std::size_t(n)]["ChargeCapacity"].get<int>());
  }
}

}  // namespace
}  // namespace bd
