#pragma once
// SPDX-License-Identifier: Apache-2.0
// What the simulated networks' adverts show: house promotions of Busdrive itself, drawn from UI
// shapes (rectangles and discs), colours and text: a sky, hills and a road with one of the game's
// buses on it, the game's name and one line about its buses, levels or modes. Nothing of it takes
// taps (the panel under it does). Positions are in the 1280x720 reference layout.
#include "platform/core/math.h"
#include "platform/ui/ui.h"

#include <functional>
#include <memory>
#include <string>

namespace bd {

class SceneObject;

// Which advert the art is for.
enum class AdvertKind { Interstitial = 0, Rewarded = 1, AppOpen = 2, Banner = 3 };

// One promotion: the bus's colour and what the advert says.
struct Promotion {
  std::string headline;  // the game's name or a greeting
  std::string line;      // what it promotes
  std::string action;    // the call to action on the pill
  Color bus;
  bool stairs = false;   // giant steps behind the bus (the stairs mode)
  bool coin = false;     // the reward coin
};

// The promotion for the `sequence`-th advert of a kind this run: interstitials take turns
// through the game's buses, levels and stairs mode; rewarded videos and app-open adverts have
// their own. The app-open advert welcomes a returning player back and greets a new one.
Promotion promotionFor(AdvertKind kind, int sequence);

// Whether the player has played before, asked when an app-open advert comes up; the game sets
// it. Unset, every player is greeted as a new one.
void setReturningPlayer(std::function<bool()> ask);

// Draws the promotion's scene into `panel` (a full-screen UI object), behind anything added later.
void drawPromotion(SceneObject& panel, const Promotion& promotion);

namespace advert_art {
// A white disc with a soft rim, for images tinted to any colour.
std::shared_ptr<Texture2D> disc();
// A UI shape at (x, y, w, h) in reference pixels from the top-left of `parent`; `round` draws a
// disc (an ellipse in the box). The shape takes no taps.
SceneObject* shape(SceneObject& parent, const char* name, float x, float y, float w, float h, Color color,
                   bool round = false);
// A pill: a bar with round ends.
SceneObject* pill(SceneObject& parent, const char* name, float x, float y, float w, float h, Color color);
// A text in a box at (x, y, w, h); a dark copy a few pixels down-right stands for its shadow.
SceneObject* text(SceneObject& parent, const char* name, const std::string& text, float x, float y, float w, float h,
                  int size, Color color, bool bold, TextAnchor alignment = TextAnchor::MiddleCenter,
                  bool shadow = false);
}  // namespace advert_art

}  // namespace bd
