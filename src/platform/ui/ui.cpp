// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/ui.h"

#include "platform/core/installed.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

#include <algorithm>
#include <cmath>

namespace bd {

// ---- layout -----------------------------------------------------------------------------------------

namespace {
UiBox screenBox() { return {0, 0, kReferenceWidth, kReferenceHeight}; }

// Each axis is worked out alone: anchors pick a span of the parent, sizeDelta is added to its
// length, and the pivot is placed in it. With a parent 200 wide at x 0, both anchors at 0.5,
// sizeDelta 40, pivot 0.5 and position 10, the span is the point 100, the pivot lands at 110 and
// the box runs from 90 to 130. Anchors 0 and 1 with sizeDelta -20 give a width of 180 instead.
UiBox layout(const UiRect& r, const UiBox& parent) {
  const float ax0 = parent.x + r.anchorMin.x * parent.w, ay0 = parent.y + r.anchorMin.y * parent.h;
  const float ax1 = parent.x + r.anchorMax.x * parent.w, ay1 = parent.y + r.anchorMax.y * parent.h;
  const float w = (ax1 - ax0) + r.sizeDelta.x, h = (ay1 - ay0) + r.sizeDelta.y;
  const float px = ax0 + (ax1 - ax0) * r.pivot.x + r.anchoredPosition.x;
  const float py = ay0 + (ay1 - ay0) * r.pivot.y + r.anchoredPosition.y;
  return {px - w * r.pivot.x, py - h * r.pivot.y, w, h};
}
}  // namespace

// Climbs the parents until an object with a Canvas or no parent, which starts from the whole
// screen. It has to agree with the boxes collect() hands down, or presses and the focus frame
// would miss what is drawn.
UiBox uiBoxOf(const SceneObject& o) {
  const UiBox parent = o.parent() && !o.getBehaviour<Canvas>() ? uiBoxOf(*o.parent()) : screenBox();
  if (const UiRect* r = o.getBehaviour<UiRect>()) return layout(*r, parent);
  return parent;
}

UiBox UiRect::box() const { return uiBoxOf(object()); }

// ---- widgets ----------------------------------------------------------------------------------------

Color Selectable::currentTint() const {
  if (!interactable) return disabledColor;
  if (m_pressedBy >= 0) return pressedColor;
  return normalColor;
}

// Does not ask whether the button is usable; press() makes that check for pointer input.
void Button::click() {
  onClick.run();
  clicked.fire();
}

float Slider::clampValue(float v) const {
  // Only NaN differs from itself. Kept as a value, it would never equal itself in setValue(), so
  // every call would notify.
  if (!(v == v)) v = minValue;
  // std::clamp needs its bounds in order, and minValue may be the larger one.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::setValue(float v) {
  v = clampValue(v);
  // Compared after clamping, so dragging on past an end of the slider does not notify again.
  if (v == m_value) return;
  m_value = v;
  if (Image* f = fillImage.get()) f->setFillAmount(normalizedValue());
  onValueChanged.run();
  valueChanged.fire(m_value);
}

void Slider::setValueWithoutNotify(float v) {
  m_value = clampValue(v);
  if (Image* f = fillImage.get()) f->setFillAmount(normalizedValue());
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Reversed limits still work: from 20 to 10, a value of 15
  // gives -5 / -10 = 0.5.
  return maxValue == minValue ? 0.0f : clamp01((m_value - minValue) / (maxValue - minValue));
}

void Slider::onFrame() {
  // The limits and the image can be changed without going through setValue(), so the fill is
  // worked out afresh here.
  if (Image* f = fillImage.get()) f->setFillAmount(normalizedValue());
}

void Toggle::setIsOn(bool on) {
  if (on == m_on) return;
  // The graphic is switched before the callbacks run, so they see the new state on screen as well
  // as in m_on.
  setIsOnWithoutNotify(on);
  onValueChanged.run();
  valueChanged.fire(m_on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  m_on = on;
  if (SceneObject* g = graphic.get()) g->setActive(on);
}

void Toggle::onActivate() {
  // setIsOn() returns early when nothing changes, so the graphic is matched to the starting state
  // here.
  if (SceneObject* g = graphic.get()) g->setActive(m_on);
}

// ---- system ----------------------------------------------------------------------------------------

namespace {
Installed<UiSystem> g_ui;  // made by the engine
}  // namespace

UiSystem& UiSystem::get() { return *g_ui; }

EnginePart UiSystem::enginePart() { return g_ui.adopt(std::make_unique<UiSystem>()); }

namespace {

std::vector<Canvas*> canvasesInOrder() {
  std::vector<Canvas*> cs = findObjectsOfType<Canvas>();
  std::erase_if(cs, [](Canvas* c) { return !c->isActiveAndEnabled(); });
  // The sort is stable, so canvases with equal sortingOrder keep the order they were found in, for
  // drawing and hit testing alike.
  std::stable_sort(cs.begin(), cs.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return cs;
}

// Adds an object's own graphics before its children's, so children lie on top. An inactive object
// drops its whole subtree, and one without a UiRect passes its parent's box on.
void collect(SceneObject& o, std::vector<UiSystem::DrawItem>& out, const UiBox& parent) {
  if (!o.activeInHierarchy()) return;
  const UiRect* r = o.getBehaviour<UiRect>();
  const UiBox box = r ? layout(*r, parent) : parent;
  for (const auto& b : o.behaviours()) {
    auto* g = dynamic_cast<Graphic*>(b.get());
    if (!g || !g->isActiveAndEnabled()) continue;
    Color tint{1, 1, 1, 1};
    // Only a Selectable on the same object can tint the graphic, and only if it names it as its
    // target; the rest stay white.
    if (auto* s = o.getBehaviour<Selectable>(); s && s->targetGraphic.get() == g) tint = s->currentTint();
    out.push_back({g, box, tint});
  }
  for (const auto& c : o.children()) {
    if (c->getBehaviour<Canvas>()) continue;  // nested canvases draw in their own order
    collect(*c, out, box);
  }
}

}  // namespace

std::vector<UiSystem::DrawItem> UiSystem::contentList() const {
  std::vector<DrawItem> out;
  for (Canvas* c : canvasesInOrder()) collect(c->object(), out, screenBox());
  return out;
}

std::vector<UiSystem::DrawItem> UiSystem::drawList() const {
  std::vector<DrawItem> out = contentList();
  const Selectable* s = m_focus.showing() ? m_focus.focused() : nullptr;
  // A focused control that has become unusable gets no frame.
  if (!s || !s->usable()) return out;
  // Four strips around the control, drawn over everything else.
  const UiBox b = uiBoxOf(s->object());
  const float g = kFocusGap, t = kFocusThickness;
  // With a gap of 4 and a thickness of 2, a control at (100, 50) sized 80 x 20 gets an outer box
  // at (94, 44) sized 92 x 32.
  const UiBox outer{b.x - g - t, b.y - g - t, b.w + 2 * (g + t), b.h + 2 * (g + t)};
  // The side strips are shortened by the thickness at both ends, so no corner is painted twice.
  for (const UiBox& strip : {UiBox{outer.x, outer.y, outer.w, t}, UiBox{outer.x, outer.y + outer.h - t, outer.w, t},
                             UiBox{outer.x, outer.y + t, t, outer.h - 2 * t},
                             UiBox{outer.x + outer.w - t, outer.y + t, t, outer.h - 2 * t}})
    out.push_back({nullptr, strip, kFocusColor});
  return out;
}

Graphic* UiSystem::hitTest(Vec2 point) const {
  Graphic* hit = nullptr;
  // Uses contentList() because the focus strips in drawList() carry a null graphic.
  for (const DrawItem& d : contentList())
    if (d.graphic->raycastTarget && d.box.contains(point)) hit = d.graphic;  // later items are on top
  return hit;
}

bool UiSystem::press(Button& button) {
  if (!button.usable()) return false;
  button.click();
  return true;
}

Selectable* selectableOf(Graphic* g) {
  // Climbing the parents lets a press on a label inside a button reach the button; the nearest
  // Selectable wins.
  for (SceneObject* o = g ? &g->object() : nullptr; o; o = o->parent())
    if (auto* s = o->getBehaviour<Selectable>()) return s;
  return nullptr;
}

void UiSystem::dragSlider(Slider& s, Vec2 point) {
  const UiBox b = uiBoxOf(s.object());
  if (b.w <= 0) return;
  // Only x counts. In a box at 100 that is 200 wide, a point at 150 gives 0.25, which is 2.5 on a
  // range of 0 to 10; beyond the edges the fraction stays at 0 or 1.
  const float f = clamp01((point.x - b.x) / b.w);
  s.setValue(s.minValue + f * (s.maxValue - s.minValue));
}

void UiSystem::pointerDown(int pointer, Vec2 point) {
  pointerUp(pointer, point);  // a pointer that was never released starts over
  m_focus.hide();             // a player using the mouse or touch needs no focus frame
  Selectable* s = selectableOf(hitTest(point));
  if (s && !s->usable()) s = nullptr;
  // Recorded even without a target, so a press that began on empty space cannot turn into a click
  // on whatever it is released over.
  m_pointers.push_back({pointer, Ref<Selectable>(s), point});
  if (!s) return;
  s->m_pressedBy = pointer;
  if (auto* slider = dynamic_cast<Slider*>(s)) dragSlider(*slider, point);
}

void UiSystem::pointerMove(int pointer, Vec2 point) {
  for (PointerState& p : m_pointers) {
    if (p.id != pointer) continue;
    p.last = point;
    // The target is fixed at the press, so a slider keeps following a pointer that has left its
    // box.
    if (auto* slider = dynamic_cast<Slider*>(p.target.get()); slider && slider->usable()) dragSlider(*slider, point);
  }
}

void UiSystem::pointerUp(int pointer, Vec2 point) {
  for (auto it = m_pointers.begin(); it != m_pointers.end(); ++it) {
    if (it->id != pointer) continue;
    // Copied out because erasing the entry invalidates the iterator. The entry goes before any
    // callback runs, so a handler finds this pointer already released.
    Ref<Selectable> target = it->target;
    m_pointers.erase(it);
    Selectable* s = target.get();
    if (!s) return;
    if (s->m_pressedBy == pointer) s->m_pressedBy = -1;
    // If another pointer still holds the same control, it takes over the pressed state: with 0 and
    // 1 both down, lifting 1 hands it back to 0.
    for (const PointerState& other : m_pointers)
      if (other.target.get() == s) s->m_pressedBy = other.id;
    // Sliding off before letting go cancels the tap, as does a control that became unusable
    // meanwhile.
    if (!uiBoxOf(s->object()).contains(point) || !s->usable()) return;
    if (auto* b = dynamic_cast<Button*>(s)) press(*b);
    if (auto* t = dynamic_cast<Toggle*>(s)) t->setIsOn(!t->isOn());  // a tap flips a toggle
    return;
  }
}

bool UiSystem::held(const Selectable& s) const {
  for (const PointerState& p : m_pointers)
    if (p.target.get() == &s) return true;
  return false;
}

// Drops the pointers without releasing them, so nothing is clicked; a later pointerUp() for one
// finds no entry and does nothing.
void UiSystem::reset() {
  m_pointers.clear();
  m_focus.reset();
}

// ---- registration -------------------------------------------------------------------------------------

void Canvas::describe(TypeBuilder<Canvas>& t) { t.field("sortingOrder", &Canvas::sortingOrder); }

void UiRect::describe(TypeBuilder<UiRect>& t) {
  t.field("anchorMin", &UiRect::anchorMin)
      .field("anchorMax", &UiRect::anchorMax)
      .field("pivot", &UiRect::pivot)
      .field("anchoredPosition", &UiRect::anchoredPosition)
      .field("sizeDelta", &UiRect::sizeDelta);
}

void Graphic::describe(TypeBuilder<Graphic>& t) {
  t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

void Image::describe(TypeBuilder<Image>& t) {
  t.base<Graphic>()
      .field("sprite", &Image::sprite)
      .field("material", &Image::material)
      .field("type", &Image::type)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
}

void RawImage::describe(TypeBuilder<RawImage>& t) { t.base<Graphic>().field("texture", &RawImage::texture); }

void Text::describe(TypeBuilder<Text>& t) {
  t.base<Graphic>()
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("bold", &Text::bold)
      .field("alignment", &Text::alignment);
}

void Selectable::describe(TypeBuilder<Selectable>& t) {
  t.field("interactable", &Selectable::interactable)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("normalColor", &Selectable::normalColor)
      .field("pressedColor", &Selectable::pressedColor)
      .field("disabledColor", &Selectable::disabledColor);
}

void Button::describe(TypeBuilder<Button>& t) {
  t.base<Selectable>()
      .field("onClick", &Button::onClick)
      .field("shortcut", &Button::shortcut)
      .op("click", &Button::click);
}

// Setting "value" goes through setValue(), which clamps to the limits held at that moment and
// notifies; limits changed afterwards do not clamp it again.
void Slider::describe(TypeBuilder<Slider>& t) {
  t.base<Selectable>()
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("fillImage", &Slider::fillImage)
      .field("onValueChanged", &Slider::onValueChanged)
      .property("value", &Slider::value, &Slider::setValue);
}

void Toggle::describe(TypeBuilder<Toggle>& t) {
  t.base<Selectable>()
      .field("graphic", &Toggle::graphic)
      .field("onValueChanged", &Toggle::onValueChanged)
      .property("isOn", &Toggle::isOn, &Toggle::setIsOn);
}

void Animator::describe(TypeBuilder<Animator>& t) { t.field("controller", &Animator::controller); }

void registerUiModel() {
  registerRenderModel();
  Registry& r = Registry::get();
  r.addEnum<FillMethod>("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
  r.addEnum<ImageType>("ImageType", {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
  r.addEnum<TextAnchor>("TextAnchor", {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                                       {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                                       {"LowerRight", 8}});
  std::vector<std::pair<std::string, int>> keys;
  // A key's number is its index in kKeyNames, so reordering that table renumbers the keys. Index 0
  // is always named "None", whatever the table holds there.
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) keys.emplace_back(i == 0 ? "None" : std::string(kKeyNames[i]), static_cast<int>(i));
  r.addEnum<Key>("Key", std::move(keys));
  r.add<Canvas>("Canvas");
  r.add<UiRect>("UiRect");
  r.add<Graphic>("Graphic");
  r.add<Image>("Image");
  r.add<RawImage>("RawImage");
  r.add<Text>("Text");
  r.add<Selectable>("Selectable");
  r.add<Button>("Button");
  r.add<Slider>("Slider");
  r.add<Toggle>("Toggle");
  r.add<Animator>("Animator");
  r.add<FocusArea>("FocusArea");
}

}  // namespace bd
