// SPDX-License-Identifier: Apache-2.0
// A player's keys, pad and clicks while a full-screen advert is up: they reach the advert alone,
// and its close keys work only once its countdown has ended.
#include "app_fixture.h"

#include "app/advert_input.h"
#include "platform/ads/ad_overlay.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/input/game/game_input.h"
#include "platform/input/input_state.h"
#include "platform/ui/ui.h"

#include <SDL2/SDL.h>

namespace bd::test {
namespace {

SDL_Event key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event padButton(SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = 0;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

SDL_Event click(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

class AdvertInputTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Device::setHeadless(false);  // in a window nobody closes an advert but the player
    ok("ads fill off");          // only the test's own advert comes up
    state.setWindowSize(1280, 720);
    // A game button in the middle of the screen, over the start-up scene's own screens.
    SceneObject* canvas = SceneObject::create("Game Canvas");
    canvas->addBehaviour<Canvas>()->sortingOrder = kBannerCanvasOrder - 1;
    SceneObject* under = SceneObject::create("Under", &canvas->transform());
    auto* rect = under->addBehaviour<UiRect>();
    rect->sizeDelta = {400, 300};
    under->addBehaviour<Image>();
    auto* b = under->addBehaviour<Button>();
    b->clicked.subscribe(nullptr, "count", [this] { ++gameClicks; });
    app.frame();
  }
  void open(double seconds) {
    ASSERT_TRUE(FullScreenAdvert::open({"Advert", seconds, "Advert ends in ", "Tap X to close"}, nullptr, nullptr));
  }
  // One frame with these events, as the window loop hands them over.
  void frame(std::initializer_list<SDL_Event> events) {
    state.beginFrame();
    for (const SDL_Event& e : events) state.handleEvent(e);
    input.advertFrame(state);
    app.frame(1.0f / 60);
  }
  InputState state;
  GameInput game;
  AdvertInput input{game};
  int gameClicks = 0;
};

TEST_F(AdvertInputTest, CloseKeysAndButtonsWaitForTheEndOfTheCountdown) {
  const struct {
    const char* name;
    SDL_Event press, release;
  } controls[] = {
      {"Escape", key(SDL_SCANCODE_ESCAPE, true), key(SDL_SCANCODE_ESCAPE, false)},
      {"Enter", key(SDL_SCANCODE_RETURN, true), key(SDL_SCANCODE_RETURN, false)},
      {"Space", key(SDL_SCANCODE_SPACE, true), key(SDL_SCANCODE_SPACE, false)},
      {"pad A", padButton(SDL_CONTROLLER_BUTTON_A, true), padButton(SDL_CONTROLLER_BUTTON_A, false)},
      {"pad B", padButton(SDL_CONTROLLER_BUTTON_B, true), padButton(SDL_CONTROLLER_BUTTON_B, false)},
  };
  for (const auto& c : controls) {
    open(0.5);
    frame({c.press});
    frame({c.release});
    EXPECT_TRUE(FullScreenAdvert::showing()) << c.name << " closed it before its end";
    for (int i = 0; i < 40 && !FullScreenAdvert::finished(); ++i) frame({});
    ASSERT_TRUE(FullScreenAdvert::finished());
    frame({c.press});
    EXPECT_FALSE(FullScreenAdvert::showing()) << c.name;
    frame({c.release});
  }
}

TEST_F(AdvertInputTest, ClicksReachTheAdvertAloneAndItsCloseControlClosesIt) {
  open(5.0);
  frame({click(true, 640, 360)});
  frame({click(false, 640, 360)});
  EXPECT_EQ(gameClicks, 0) << "the game's button under the advert took the click";
  EXPECT_TRUE(FullScreenAdvert::showing());
  frame({click(true, 1216, 64)});  // the close control at the top right
  frame({click(false, 1216, 64)});
  EXPECT_FALSE(FullScreenAdvert::showing());
  app.frame(1.0f / 60);
  frame({});
  state.beginFrame();
  state.handleEvent(click(true, 640, 360));
  game.frame(state, 1.0f / 60);
  state.beginFrame();
  state.handleEvent(click(false, 640, 360));
  game.frame(state, 1.0f / 60);
  EXPECT_EQ(gameClicks, 1) << "with the advert gone the game's button takes clicks again";
}

}  // namespace
}  // namespace bd::test
