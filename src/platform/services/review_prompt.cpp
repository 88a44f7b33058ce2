// SPDX-License-Identifier: Apache-2.0
#include "platform/services/review_prompt.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"

namespace bd {
namespace {

// Adds a rectangle placed in its parent by centre offset and size, in reference pixels.
UiRect* place(SceneObject& o, Vec2 offset, Vec2 size) {
  auto* r = o.addBehaviour<UiRect>();
  r->anchoredPosition = offset;
  r->sizeDelta = size;
  return r;
}

void label(SceneObject& parent, const std::string& name, const std::string& text, int fontSize, Vec2 offset,
           Vec2 size, bool bold = false) {
  SceneObject* o = SceneObject::create(name, &parent.transform());
  place(*o, offset, size);
  auto* t = o->addBehaviour<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->bold = bold;
  t->color = Color(0.12f, 0.14f, 0.2f, 1);
}

// The image serves as both the visible background and the button's target graphic. The caption is
// a child object with a rectangle of the same size, so the text covers the button's whole face.
Button* button(SceneObject& parent, const std::string& name, const std::string& text, Vec2 offset, Color colour) {
  SceneObject* o = SceneObject::create(name, &parent.transform());
  place(*o, offset, {200, 64});
  auto* img = o->addBehaviour<Image>();
  img->color = colour;
  auto* b = o->addBehaviour<Button>();
  b->targetGraphic = img;
  SceneObject* caption = SceneObject::create("Label", &o->transform());
  caption->addBehaviour<UiRect>()->sizeDelta = {200, 64};
  auto* t = caption->addBehaviour<Text>();
  t->text = text;
  t->fontSize = 28;
  t->bold = true;
  return b;
}

}  // namespace

ReviewPrompt* ReviewPrompt::find() { return findObjectOfType<ReviewPrompt>(true); }

// Called by show() when no dialog exists. The dialog is made a child of this object and then
// reused: closing it switches it off and keeps its objects.
void ReviewPrompt::build() {
  SceneObject* dialog = SceneObject::create("ReviewDialog", &object().transform());
  dialog->addBehaviour<Canvas>()->sortingOrder = sortingOrder;
  // A dim backdrop over the whole screen that also keeps taps from reaching the game below.
  SceneObject* backdrop = SceneObject::create("Backdrop", &dialog->transform());
  auto* full = backdrop->addBehaviour<UiRect>();
  // Anchors on opposite corners with no added size stretch the backdrop to its parent, whatever
  // the screen's size.
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  full->sizeDelta = {0, 0};
  backdrop->addBehaviour<Image>()->color = Color(0, 0, 0, 0.55f);

  SceneObject* panel = SceneObject::create("Panel", &dialog->transform());
  place(*panel, {0, 0}, {560, 300});
  panel->addBehaviour<Image>()->color = Color(0.96f, 0.96f, 0.98f, 1);
  label(*panel, "Title", "Enjoying Busdrive?", 36, {0, -95}, {520, 50}, true);
  label(*panel, "Message", "Tap Rate to leave a rating in the store.", 24, {0, -30}, {520, 40});
  // The panel reaches 280 to either side of its centre. Buttons 200 wide at -120 and 120 cover
  // -220 to -20 and 20 to 220, which leaves a gap of 40 between them.
  m_rate = button(*panel, "Rate", "Rate", {-120, 80}, Color(0.2f, 0.62f, 0.3f, 1));
  m_notNow = button(*panel, "NotNow", "Not now", {120, 80}, Color(0.55f, 0.57f, 0.62f, 1));
  // Both subscriptions are undone in onDestroy; a new one here needs its counterpart there.
  m_rate->clicked.subscribe(this, &ReviewPrompt::rate);
  m_notNow->clicked.subscribe(this, &ReviewPrompt::close);
  m_dialog = dialog;
}

void ReviewPrompt::show() {
  if (!m_dialog) build();
  m_dialog->setActive(true);
  // Counts calls, so showing a dialog that is already open adds one as well.
  ++m_shown;
  log::info("Review prompt shown");
}

bool ReviewPrompt::visible() const {
  SceneObject* d = m_dialog.get();
  // Looks at the whole hierarchy, so the dialog also counts as hidden while a parent object is
  // inactive.
  return d && d->activeInHierarchy();
}

Button* ReviewPrompt::rateButton() const { return m_rate.get(); }
Button* ReviewPrompt::notNowButton() const { return m_notNow.get(); }

// The dialog closes even with no link configured, so the player isn't left with a button that
// seems dead.
void ReviewPrompt::rate() {
  if (storeLink.empty()) log::warn("Review prompt: no store link is configured");
  else Device::openLink(storeLink);
  close();
}

void ReviewPrompt::close() {
  // The reference is empty before the first show, in which case there is nothing to close.
  if (SceneObject* d = m_dialog.get()) d->setActive(false);
}

// The buttons may be missing, if the prompt was never shown, so each is checked before its handler
// is removed.
void ReviewPrompt::onDestroy() {
  if (Button* b = m_rate.get()) b->clicked.unsubscribe(this, &ReviewPrompt::rate);
  if (Button* b = m_notNow.get()) b->clicked.unsubscribe(this, &ReviewPrompt::close);
}

void ReviewPrompt::describe(TypeBuilder<ReviewPrompt>& t) {
  t.field("storeLink", &ReviewPrompt::storeLink)
      .field("sortingOrder", &ReviewPrompt::sortingOrder)
      .property("visible", &ReviewPrompt::visible)
      .property("timesShown", &ReviewPrompt::timesShown)
      .op("show", &ReviewPrompt::show);
}

void registerServiceTypes() {
  // The dialog is made of UI model objects, so their types are registered along with the prompt.
  registerUiModel();
  Registry::get().add<ReviewPrompt>("ReviewPrompt");
}

}  // namespace bd
