#pragma once
// SPDX-License-Identifier: Apache-2.0
// Tests on the real selection scenes: every type registered as the app does it, the game's build
// list, the start-up scene (progress store, advert facade and managers) and then the screen under
// test, stepped by whole frames of 1/60 s. The simulated advert networks answer quickly and play
// short videos, which a headless run closes by itself at their end.
#include "platform/ads/ad_network_settings.h"
#include "platform/core/scene_object.h"

#include <gtest/gtest.h>

#include <string>

namespace bd {
class Button;
class Image;
}  // namespace bd

namespace bd::test {

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads a scene of the build list by name and runs its first frame.
  static void open(const std::string& scene);
  static void frames(int n);
  static void seconds(float s);
  static std::string sceneName();
  static int sceneIndex();

  static SceneObject& object(const std::string& path);
  static bool shown(const std::string& path);
  static std::string textOf(const std::string& path);
  static Button& buttonOf(const std::string& path);
  static Image& imageOf(const std::string& path);
  // Presses a button as a player would; false when hidden or not interactable. A frame follows,
  // as one always does between two taps.
  static bool press(const std::string& path);

  // Runs until a rewarded video can be shown (the networks have loaded one and nothing covers
  // the screen).
  static void untilVideoReady();
  // Runs until the advert on screen has played out and closed.
  static void untilAdvertClosed();
  // The video of the next request closes early: no rewarded event.
  static void nextVideosCloseEarly() { AdNetworkSettings::setRewardOrder(RewardEventOrder::CloseOnly); }
  static int videosShown();
  static int logCount(const std::string& text);  // how many log lines of this test contain the text
};

}  // namespace bd::test
