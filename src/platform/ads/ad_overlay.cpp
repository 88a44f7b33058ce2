// SPDX-License-Identifier: Apache-2.0
#include "platform/ads/ad_overlay.h"

#include "platform/core/installed.h"

#include "platform/ads/ad_scheduler.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_focus.h"

#include <algorithm>
#include <cmath>

namespace bd {
namespace {

struct Showing {
  bool open = false;
  bool ended = false;
  double endsAt = 0.0;  // real seconds
  FullScreenAdvertLook look;
  FullScreenAdvert::EndFn onEnd;
  FullScreenAdvert::CloseFn onClose;
  Ref<SceneObject> root;
  Ref<Button> close;
  Ref<Text> countdown;
};

Installed<Showing> g_showing;  // made by the engine

Showing& current() { return *g_showing; }

UiRect* placeRect(SceneObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
  auto* r = o->addBehaviour<UiRect>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->pivot = pivot;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return r;
}

SceneObject* makeCanvas(const std::string& name, int order) {
  SceneObject* root = SceneObject::create(name, SceneManager::get().persistentScene());
  root->addBehaviour<Canvas>()->sortingOrder = order;
  return root;
}

std::string countdownLine(const Showing& s) {
  if (s.ended) return s.look.doneText;
  return s.look.waitingPrefix + std::to_string(FullScreenAdvert::secondsLeft()) + " s";
}

// How many adverts of each kind were put up this run: the promotions take turns.
int& shownOfKind(AdvertKind kind) {
  static int counts[4] = {0, 0, 0, 0};
  return counts[static_cast<int>(kind)];
}

constexpr Color kTag{0.06f, 0.12f, 0.25f, 1};  // opaque: a pill's ends overlap its bar
constexpr Color kCloseDisc{1, 1, 1, 0.95f};
constexpr Color kCloseMark{0.12f, 0.14f, 0.2f, 1};

// The advert's own controls over the promotion: the title on a tag at the top left, the
// countdown beside the close control at the top right.
Text* addControls(SceneObject& panel, const FullScreenAdvertLook& look, Ref<Button>& closeOut) {
  const float tagWidth = 40.0f + 14.0f * static_cast<float>(look.title.size());
  advert_art::pill(panel, "Tag", 24, 24, tagWidth, 44, kTag);
  advert_art::text(panel, "Title", look.title, 24, 24, tagWidth, 44, 24, Color{1, 1, 1, 1}, true);
  advert_art::pill(panel, "Countdown Pill", 690, 30, 470, 60, kTag);
  Text* countdown = advert_art::text(panel, "Countdown", "", 690, 30, 470, 60, 28, Color{1, 1, 1, 1}, false)->getBehaviour<Text>();

  SceneObject* close = SceneObject::create("Close", &panel.transform());
  placeRect(close, {1, 0}, {1, 0}, {1, 0}, {-24, 24}, {80, 80});
  auto* closeImage = close->addBehaviour<Image>();
  closeImage->color = kCloseDisc;
  closeImage->sprite = advert_art::disc();
  auto* button = close->addBehaviour<Button>();
  button->targetGraphic = Ref<Image>(closeImage);
  button->clicked.subscribe(nullptr, "close advert", [] { FullScreenAdvert::close(); });
  advert_art::text(*close, "Label", "X", 0, 0, 80, 80, 40, kCloseMark, true);
  closeOut = Ref<Button>(button);
  return countdown;
}

// A banner's promotion on the game's yellow: a small red bus, the game's name and a line, a
// "Play" pill, and the network's tag (`tag`) at the far right. `h` is the strip's height in
// reference pixels.
void drawBannerPromotion(SceneObject& strip, float h, const std::string& tag) {
  constexpr Color kInk{0.07f, 0.12f, 0.24f, 1};
  const Promotion promo = promotionFor(AdvertKind::Banner, 0);
  const float u = h / 10.0f;  // the strip's unit
  advert_art::shape(strip, "Bus", 3 * u, 2.5f * u, 12 * u, 5 * u, promo.bus);
  for (int i = 0; i < 3; ++i)
    advert_art::shape(strip, "Window", (4 + 3.2f * i) * u, 3.2f * u, 2.4f * u, 1.8f * u, Color{0.72f, 0.88f, 0.98f, 1});
  for (const float x : {5.0f, 12.0f}) advert_art::shape(strip, "Wheel", x * u, 6.3f * u, 2.4f * u, 2.4f * u, kInk, true);
  const int size = std::clamp(static_cast<int>(h * 0.42f), 12, 40);
  SceneObject* play = advert_art::pill(strip, "Play", 1280 - 22 * u, 2 * u, 14 * u, 6 * u, kInk);
  advert_art::text(*play, "Label", promo.action, -3 * u, 0, 14 * u, 6 * u, std::max(10, size - 4), Color{1, 1, 1, 1}, true);
  advert_art::text(strip, "Tag", tag, 1280 - 7.5f * u, 0, 7 * u, h, std::max(10, size / 2), kInk, false);
  advert_art::text(strip, "Label", promo.headline + "  ·  " + promo.line, 18 * u, 0, 1280 - 40 * u, h, size, kInk, true,
                   TextAnchor::MiddleLeft);
}

}  // namespace

bool FullScreenAdvert::open(const FullScreenAdvertLook& look, EndFn onEnd, CloseFn onClose) {
  Showing& s = current();
  if (s.open) return false;
  AdScheduler::get().host();  // the countdown runs on the host's frames
  s = Showing{};
  s.open = true;
  s.look = look;
  s.endsAt = AdScheduler::now() + std::max(0.0, look.seconds);
  s.onEnd = std::move(onEnd);
  s.onClose = std::move(onClose);

  SceneObject* root = makeCanvas("Advert Overlay", kAdvertCanvasOrder);
  SceneObject* panel = SceneObject::create("Panel", &root->transform());
  placeRect(panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  panel->addBehaviour<Image>()->color = Color{0.27f, 0.53f, 0.88f, 1};  // takes the taps meant for the game
  drawPromotion(*panel, promotionFor(look.kind, shownOfKind(look.kind)++));
  s.countdown = Ref<Text>(addControls(*panel, look, s.close));
  s.root = Ref<SceneObject>(root);
  if (Text* t = s.countdown.get()) t->text = countdownLine(s);
  showingChanged().fire(true);
  return true;
}

namespace {
Installed<Event<bool>> g_showingChanged;  // made by the engine
}  // namespace

Event<bool>& FullScreenAdvert::showingChanged() { return *g_showingChanged; }

EnginePart FullScreenAdvert::enginePart() { return EnginePart::together(g_showing.make(), g_showingChanged.make()); }

bool FullScreenAdvert::showing() { return current().open; }
bool FullScreenAdvert::finished() { return current().open && current().ended; }

int FullScreenAdvert::secondsLeft() {
  const Showing& s = current();
  if (!s.open || s.ended) return 0;
  const double left = s.endsAt - AdScheduler::now();
  return std::max(0, static_cast<int>(std::ceil(left - 1e-6)));
}

void FullScreenAdvert::close() {
  Showing& s = current();
  if (!s.open) return;
  const bool finished = s.ended;
  CloseFn onClose = std::move(s.onClose);
  if (SceneObject* root = s.root.get()) SceneObject::destroy(root);
  s = Showing{};
  // The advert is gone and the game back before anyone hears of the close, so a handler may show
  // the next one.
  showingChanged().fire(false);
  if (onClose) onClose(finished);
}

SceneObject* FullScreenAdvert::root() { return current().root.get(); }
Button* FullScreenAdvert::closeButton() { return current().close.get(); }
Text* FullScreenAdvert::countdownText() { return current().countdown.get(); }

void FullScreenAdvert::tick() {
  Showing& s = current();
  if (!s.open) return;
  if (!s.ended && AdScheduler::now() + 1e-6 >= s.endsAt) {
    s.ended = true;
    EndFn onEnd = std::move(s.onEnd);
    if (onEnd) onEnd();
    if (!current().open) return;
    // No one to tap the close control in a headless run: close it as a player would.
    if (Device::headless()) {
      if (Text* t = s.countdown.get()) t->text = countdownLine(s);
      close();
      return;
    }
  }
  if (Text* t = s.countdown.get()) t->text = countdownLine(s);
}

void FullScreenAdvert::reset() {
  Showing& s = current();
  const bool wasOpen = s.open;
  if (SceneObject* root = s.root.get()) SceneObject::destroy(root);
  s = Showing{};
  if (wasOpen) showingChanged().fire(false);
}

AdStrip::AdStrip(const std::string& objectName, AdPosition position, int heightPixels, const std::string& label,
                 std::function<void()> onTap) {
  AdScheduler::get().host();
  SceneObject* root = makeCanvas(objectName, kBannerCanvasOrder);
  // A strip is tapped, never reached with the arrows: in a level the arrows drive, and neither the
  // first key of a screen nor Enter should land on an advert.
  root->addBehaviour<FocusArea>()->navigable = false;
  const Resolution screen = Device::currentResolution();
  const float scale = screen.height > 0 ? kReferenceHeight / static_cast<float>(screen.height) : 1.0f;
  const float h = std::max(1.0f, static_cast<float>(heightPixels) * scale);
  SceneObject* strip = SceneObject::create("Strip", &root->transform());
  if (position == AdPosition::Top)
    placeRect(strip, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, h});
  else
    placeRect(strip, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, h});
  auto* image = strip->addBehaviour<Image>();
  image->color = Color{0.96f, 0.8f, 0.2f, 1};
  auto* button = strip->addBehaviour<Button>();
  button->targetGraphic = Ref<Image>(image);
  if (onTap) button->clicked.subscribe(nullptr, "banner tap", std::move(onTap));
  drawBannerPromotion(*strip, h, label);
  m_root = Ref<SceneObject>(root);
}

AdStrip::~AdStrip() {
  if (SceneObject* root = m_root.get()) SceneObject::destroy(root);
}

void AdStrip::setVisible(bool visible) {
  m_visible = visible;
  if (SceneObject* root = m_root.get()) root->setActive(visible);
}

bool AdStrip::visible() const { return m_visible && m_root.get() != nullptr; }

}  // namespace bd
