#pragma once
// SPDX-License-Identifier: Apache-2.0
// What a shown advert looks like: UI model objects made at run time and kept across scene loads.
// A full-screen advert is a panel on a canvas above every other: a house promotion of the game
// (advert_art.h), a small tag with its title, a countdown and a close control; one is on screen
// at a time, and the panel takes every tap that is not on the close control. A banner is a strip
// across the top or the bottom of the screen with a short promotion. The renderer draws them like
// any other UI.
#include "platform/ads/ad_records.h"
#include "platform/ads/advert_art.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

#include <functional>
#include <string>

namespace bd {

class EnginePart;

class SceneObject;
class Button;
class Text;

// Sorting orders: adverts draw over every canvas of the game.
constexpr int kAdvertCanvasOrder = 32000;
constexpr int kBannerCanvasOrder = 31000;

struct FullScreenAdvertLook {
  std::string title;          // "Advert", "Rewarded video", ...
  double seconds = 5.0;       // seconds of real time of the countdown
  std::string waitingPrefix;  // shown before the remaining whole seconds, e.g. "Reward in "
  std::string doneText;       // shown once the countdown has ended
  AdvertKind kind = AdvertKind::Interstitial;  // which promotion it shows
};

class FullScreenAdvert {
 public:
  // What is on screen and the event that tells of it, made by the engine.
  static EnginePart enginePart();
  // Called once when the countdown ends (the advert stays up).
  using EndFn = std::function<void()>;
  // Called once when the advert is closed; `finished` tells whether its countdown had ended.
  using CloseFn = std::function<void(bool finished)>;

  // Puts an advert on screen; false when one is already showing.
  static bool open(const FullScreenAdvertLook& look, EndFn onEnd, CloseFn onClose);
  static bool showing();
  static bool finished();
  // Whole seconds left on the countdown, as the countdown text shows them.
  static int secondsLeft();
  // The close control, as a player's tap on it does.
  static void close();
  static SceneObject* root();
  static Button* closeButton();
  static Text* countdownText();

  // Advances the countdown; at its end a headless run closes the advert by itself.
  static void tick();
  // Takes any advert off the screen without a close report (tests).
  static void reset();

  // Told true when an advert comes on screen and false when it goes (before the network hears of
  // the close): the app pauses behind it. Subscriptions outlive reset().
  static Event<bool>& showingChanged();
};

// A banner strip. Its objects go when the strip is destroyed.
class AdStrip {
 public:
  // heightPixels is in device pixels; the strip spans the screen width. A tap runs onTap.
  AdStrip(const std::string& objectName, AdPosition position, int heightPixels, const std::string& label,
          std::function<void()> onTap);
  ~AdStrip();
  AdStrip(const AdStrip&) = delete;
  AdStrip& operator=(const AdStrip&) = delete;

  void setVisible(bool visible);
  bool visible() const;
  SceneObject* root() const { return m_root.get(); }

 private:
  Ref<SceneObject> m_root;
  bool m_visible = true;
};

}  // namespace bd
