// SPDX-License-Identifier: Apache-2.0
// The best run and its ghost on the real gameplay scene: a completed run sets the best time and
// keeps its ghost; a later run shows the ghost where the best run was at the same moment of level
// time; a slower run keeps the best; a damaged ghost, another difficulty, a failed run or the
// setting off show none.
#include "features_fixture.h"

#include "level/ghost_store.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/model/model_renderer.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/best_times.h"

#include <fstream>
#include <iterator>

namespace bd::test {
namespace {

class GhostRun : public FeatureTest {
 public:
  // Drives level 5 for a while with the given pedals, noting where the bus is each half second,
  // then completes it.
  std::vector<Vec3> driveAndComplete(float gas, float steer, float secondsDriven, int level = 5,
                                     const std::string& difficulty = "Easy") {
    loadLevel(level, 0, difficulty);
    start();
    drive(gas, 0, steer);
    std::vector<Vec3> track;
    for (float t = 0; t < secondsDriven; t += 0.5f) {
      seconds(0.5f);
      track.push_back(main().Player->transform().position());
    }
    release();
    main().OnLevelComplete(1);
    frames(1);
    // The run ends where the bus stands as the level completes (the clock stopped there).
    track.back() = main().Player->transform().position();
    return track;
  }
  SceneObject* ghost() const {
    auto* p = findObjectOfType<GhostPlayer>(true);
    return p ? p->ghostBus() : nullptr;
  }
  std::filesystem::path ghostFile(int level = 5, const std::string& c = "Easy") { return ghost_store::fileFor(level, c); }
};

TEST_F(GhostRun, ACompletedRunSetsTheBestTimeAndKeepsItsGhost) {
  driveAndComplete(1, 0.2f, 4.0f);
  const float best = best_times::get(5, "Easy");
  EXPECT_NEAR(best, 4.0f, 0.05f) << "the time used, from the start to the completion";
  EXPECT_TRUE(behaviour<BestRunRecorder>("Canvas/DrivingExtras").newBest());
  ASSERT_TRUE(std::filesystem::is_regular_file(ghostFile())) << ghostFile();
  EXPECT_LT(std::filesystem::file_size(ghostFile()), 1000u) << "four seconds of a run in under a kilobyte";
  EXPECT_TRUE(logged("best run: a new best time on level 5 (Easy)"));
}

TEST_F(GhostRun, TheNextRunRacesTheGhostWhereTheBestRunWasAtTheSameMoment) {
  const std::vector<Vec3> best = driveAndComplete(1, 0.2f, 4.0f);
  loadLevel(5);
  ASSERT_NE(ghost(), nullptr);
  EXPECT_FALSE(ghost()->activeInHierarchy()) << "it waits for the start";
  const Vec3 atStart = main().Player->transform().position();
  start();
  drive(0);  // this time the player waits at the start
  for (std::size_t i = 0; i < best.size(); ++i) {
    seconds(0.5f);
    ASSERT_TRUE(ghost()->activeInHierarchy());
    EXPECT_LT(glm::distance(ghost()->transform().position(), best[i]), 0.05f) << "at " << (i + 1) * 0.5f << " s";
  }
  EXPECT_LT(glm::distance(main().Player->transform().position(), atStart), 0.5f) << "the ghost is no body: nothing pushed the bus";
  // Past the end of its run it stands where the run ended.
  seconds(3.0f);
  EXPECT_LT(glm::distance(ghost()->transform().position(), best.back()), 0.5f);
  // A translucent copy of the bus's look, with nothing of play on it.
  int models = 0;
  ghost()->forEachDescendant([&](SceneObject& o) {
    if (auto* m = o.getBehaviour<ModelRenderer>()) {
      ++models;
      EXPECT_LT(m->tint.a, 1.0f);
      EXPECT_FALSE(m->castShadows);
    }
    EXPECT_EQ(o.getBehaviour<Collider>(), nullptr);
    EXPECT_EQ(o.getBehaviour<Rigidbody>(), nullptr);
  });
  EXPECT_GT(models, 0);
}

TEST_F(GhostRun, ASlowerRunKeepsTheBestAndItsGhost) {
  driveAndComplete(1, 0, 3.0f);
  const float best = best_times::get(5, "Easy");
  std::ifstream in(ghostFile(), std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  driveAndComplete(1, 0, 5.0f);
  EXPECT_FLOAT_EQ(best_times::get(5, "Easy"), best);
  EXPECT_FALSE(behaviour<BestRunRecorder>("Canvas/DrivingExtras").newBest());
  std::ifstream again(ghostFile(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
}

TEST_F(GhostRun, ADamagedGhostIsNotRaced) {
  driveAndComplete(1, 0, 3.0f);
  {
    std::fstream f(ghostFile(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x7f');
  }
  loadLevel(5);
  EXPECT_EQ(ghost(), nullptr);
  EXPECT_TRUE(logged("ghost: level-5-Easy.ghost is not used: damaged"));
  EXPECT_NEAR(best_times::get(5, "Easy"), 3.0f, 0.05f) << "the best time stands";
}

TEST_F(GhostRun, EachDifficultyRacesItsOwnGhost) {
  driveAndComplete(1, 0, 3.0f, 5, "Easy");
  loadLevel(5, 0, "Hard");
  EXPECT_EQ(ghost(), nullptr);
  EXPECT_LT(best_times::get(5, "Hard"), 0.0f);
  loadLevel(5, 0, "Easy");
  EXPECT_NE(ghost(), nullptr);
}

TEST_F(GhostRun, TheSettingTurnsTheGhostOffAndTheBestTimeStillCounts) {
  store().setInt("ShowGhost", 0);
  driveAndComplete(1, 0, 3.0f);
  EXPECT_GT(best_times::get(5, "Easy"), 0.0f);
  loadLevel(5);
  EXPECT_EQ(ghost(), nullptr);
  store().setInt("ShowGhost", 1);
  loadLevel(5);
  EXPECT_NE(ghost(), nullptr) << "the best run was kept all along";
}

TEST_F(GhostRun, AFailedRunKeepsNothing) {
  loadLevel(5);
  start();
  drive(1);
  seconds(3.0f);
  main().OnLevelFail("Time Up", 0);
  seconds(1.0f);
  EXPECT_LT(best_times::get(5, "Easy"), 0.0f);
  EXPECT_FALSE(std::filesystem::exists(ghostFile()));
}

TEST_F(GhostRun, AGhostOfTheBusTheBestRunWasDrivenWith) {
  loadLevel(5, 2);
  start();
  drive(1);
  seconds(2.0f);
  main().OnLevelComplete(1);
  frames(1);
  loadLevel(5, 0);
  ASSERT_NE(ghost(), nullptr);
  // Bus 2's look, not bus 0's: its parts are copied from bus 2.
  const SceneObject* bus2 = main().AllPlayers[2].get();
  int matching = 0;
  ghost()->forEachDescendant([&](SceneObject& o) {
    const auto* m = o.getBehaviour<ModelRenderer>();
    if (!m) return;
    bool found = false;
    const_cast<SceneObject*>(bus2)->forEachDescendant([&](SceneObject& b) {
      if (auto* src = b.getBehaviour<ModelRenderer>(); src && src->model.model == m->model.model && src->model.node == m->model.node)
        found = true;
    });
    matching += found;
  });
  EXPECT_GT(matching, 0);
}

}  // namespace
}  // namespace bd::test
