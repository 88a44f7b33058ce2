#include "platform/ads/ad_overlay.h"

#include "platform/ads/ad_scheduler.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/ui/ui.h"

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

Showing& current() {
  static Showing s;
  return s;
}

UiRect* placeRect(SceneObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
  auto* r = o->addBehaviour<UiRect>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->pivot = pivot;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return r;
}

Text* addText(SceneObject* parent, const char* name, const std::string& text, int size, Vec2 anchor, Vec2 box) {
  SceneObject* o = SceneObject::create(name, &parent->transform());
  placeRect(o, anchor, anchor, {0.5f, 0.5f}, {0, 0}, box);
  auto* t = o->addBehaviour<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = Color{1, 1, 1, 1};
  return t;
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
  panel->addBehaviour<Image>()->color = Color{0.04f, 0.05f, 0.08f, 0.96f};  // blocks touches below
  addText(panel, "Title", look.title, 64, {0.5f, 0.35f}, {900, 100})->bold = true;
  s.countdown = Ref<Text>(addText(panel, "Countdown", "", 36, {0.5f, 0.55f}, {900, 60}));

  SceneObject* close = SceneObject::create("Close", &panel->transform());
  placeRect(close, {1, 0}, {1, 0}, {1, 0}, {-24, 24}, {80, 80});
  auto* closeImage = close->addBehaviour<Image>();
  closeImage->color = Color{0.85f, 0.85f, 0.85f, 1};
  auto* button = close->addBehaviour<Button>();
  button->targetGraphic = Ref<Image>(closeImage);
  button->clicked.subscribe(nullptr, "close advert", [] { FullScreenAdvert::close(); });
  Text* cross = addText(close, "Label", "X", 40, {0.5f, 0.5f}, {80, 80});
  cross->color = Color{0.1f, 0.1f, 0.1f, 1};
  cross->bold = true;

  s.root = Ref<SceneObject>(root);
  s.close = Ref<Button>(button);
  if (Text* t = s.countdown.get()) t->text = countdownLine(s);
  showingChanged().fire(true);
  return true;
}

Event<bool>& FullScreenAdvert::showingChanged() {
  static Event<bool> e;
  return e;
}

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
  SceneObject* text = SceneObject::create("Label", &strip->transform());
  placeRect(text, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* t = text->addBehaviour<Text>();
  t->text = label;
  t->fontSize = std::clamp(static_cast<int>(h * 0.45f), 12, 40);
  t->color = Color{0.1f, 0.1f, 0.1f, 1};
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
