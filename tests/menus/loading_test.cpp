// SPDX-License-Identifier: Apache-2.0
// The loading screen: the gameplay scene loads asynchronously while the bar shows the load's
// progress.
#include "menu_fixture.h"

#include "platform/core/scene_loader.h"

#include <algorithm>
#include <iterator>

namespace bd {
namespace {

using test::MenuTest;

using LoadingTest = MenuTest;

TEST_F(LoadingTest, TheBarShowsTheLoadsProgressUntilTheGameplaySceneTakesOver) {
  store().setString("SimpleMode", "true");
  store().setString("CurrentDifficulty", "Easy");
  load(0);
  load(6);
  // What each frame draws: the bar as it stands when the frame is rendered.
  Ref<Image> bar = &behaviour<Image>("Canvas/BarBack/FillBar");
  std::vector<float> seen;
  Runtime::get().onRender = [&] {
    if (Image* b = bar.get()) seen.push_back(b->fillAmount());
  };
  for (int i = 0; i < 200 && sceneName() == "Loading"; ++i) frames(1);
  Runtime::get().onRender = nullptr;
  EXPECT_EQ(sceneName(), "GamePlay") << SceneManager::get().lastError();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), 0.0f);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the bar only moves on";
  EXPECT_GT(seen.back(), 0.0f) << "the load's progress reached the bar before the swap";
  EXPECT_LE(seen.back(), 1.0f);
  // The level is built over several frames, and the bar shows each step of it: a bar that jumps
  // from empty to nearly full in one frame tells the player nothing.
  std::vector<float> steps;
  std::unique_copy(seen.begin(), seen.end(), std::back_inserter(steps));
  EXPECT_GE(steps.size(), 5u) << "the bar took " << steps.size() << " values";
  for (std::size_t i = 1; i < steps.size(); ++i)
    EXPECT_LT(steps[i] - steps[i - 1], 0.5f) << "a jump from " << steps[i - 1] << " to " << steps[i];
}

}  // namespace
}  // namespace bd
