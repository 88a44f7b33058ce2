#pragma once
// SPDX-License-Identifier: Apache-2.0
// The UI model: canvases, rectangles anchored in a 1280x720 reference layout, texts, images
// (sprite, colour, fill amount, fill method, material), raw images, buttons, sliders, toggles and
// animators. Coordinates are reference pixels with the origin at the top-left, y growing down.
// A button click runs the button's scene actions, then the listeners that code added. Pointers
// (mouse and touch) and the keyboard and gamepad focus (ui_focus.h) both reach the controls.
#include "platform/core/action_list.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/render/letterbox.h"  // the 1280x720 reference layout
#include "platform/render/model/render_model.h"
#include "platform/ui/ui_focus.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bd {

class EnginePart;


struct UiBox {
  float x = 0, y = 0, w = 0, h = 0;  // reference pixels, top-left origin
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// The root of a UI tree drawn over the 3-D view; higher sorting orders draw on top.
class Canvas : public Behaviour {
 public:
  int sortingOrder = 0;
  static void describe(TypeBuilder<Canvas>& t);
};

// Where a UI element sits inside its parent's rectangle (the canvas is the whole reference screen).
// anchorMin/anchorMax are fractions of the parent (0,0 top-left, 1,1 bottom-right); the element's
// size is the anchors' span plus sizeDelta, and its pivot sits at the anchors' pivot point moved
// by anchoredPosition.
class UiRect : public Behaviour {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  UiBox box() const;
  static void describe(TypeBuilder<UiRect>& t);
};

// The rectangle of an object: its UiRect inside its parent's, or the whole screen.
UiBox uiBoxOf(const SceneObject& o);

class Graphic : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  static void describe(TypeBuilder<Graphic>& t);
};

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

class Image : public Graphic {
 public:
  std::shared_ptr<Texture2D> sprite;  // none: a plain colour rectangle
  std::shared_ptr<Material> material;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount() const { return m_fill; }
  void setFillAmount(float f) { m_fill = f; }
  // What is drawn: the fill amount clamped to 0..1.
  float drawnFill() const { return clamp01(m_fill == m_fill ? m_fill : 0.0f); }
  static void describe(TypeBuilder<Image>& t);

 private:
  float m_fill = 1.0f;
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture2D> texture;
  static void describe(TypeBuilder<RawImage>& t);
};

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 28;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  Text() { raycastTarget = false; }
  static void describe(TypeBuilder<Text>& t);
};

class Selectable : public Behaviour {
 public:
  bool interactable = true;
  Ref<Image> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // The tint the target image is drawn with now.
  Color currentTint() const;
  bool pressed() const { return m_pressedBy >= 0; }
  // A player could use it now: active in the hierarchy, enabled and interactable.
  bool usable() const { return isActiveAndEnabled() && interactable; }
  static void describe(TypeBuilder<Selectable>& t);

 protected:
  friend class UiSystem;
  int m_pressedBy = -1;  // pointer holding it down, or -1
};

class Button : public Selectable {
 public:
  ActionList onClick;  // scene-bound
  Event<> clicked;     // listeners added by code
  // A key that presses this button while a tap could reach it; Escape makes it a Back.
  Key shortcut = Key::Unknown;
  // Runs the scene actions, then the code listeners (no checks: see UiSystem::press).
  void click();
  static void describe(TypeBuilder<Button>& t);
};

class Slider : public Selectable {
 public:
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  Ref<Image> fillImage;  // its fill amount follows the value
  ActionList onValueChanged;
  Event<float> valueChanged;
  float value() const { return m_value; }
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void onFrame() override;
  static void describe(TypeBuilder<Slider>& t);

 private:
  float clampValue(float v) const;
  float m_value = 0;
};

class Toggle : public Selectable {
 public:
  Ref<SceneObject> graphic;  // shown while on
  ActionList onValueChanged;
  Event<bool> valueChanged;
  bool isOn() const { return m_on; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  void onActivate() override;
  static void describe(TypeBuilder<Toggle>& t);

 private:
  bool m_on = true;
};

// The control a graphic belongs to: the selectable on its object or the nearest one above it.
Selectable* selectableOf(Graphic* g);

// Plays an object's animation; the game only switches it on and off.
class Animator : public Behaviour {
 public:
  std::string controller;
  static void describe(TypeBuilder<Animator>& t);
};

// Pointer handling and hit testing over every canvas in the loaded scenes.
class UiSystem {
 public:
  static UiSystem& get();
  static EnginePart enginePart();

  // The topmost raycast target under a point, or null.
  Graphic* hitTest(Vec2 point) const;
  // Clicks a button as a player would; false when it is hidden or not interactable.
  static bool press(Button& button);

  // Pointers (mouse = 0, touches 1..): buttons click on release inside; sliders follow a drag.
  void pointerDown(int pointer, Vec2 point);
  void pointerMove(int pointer, Vec2 point);
  void pointerUp(int pointer, Vec2 point);
  // Whether a selectable is held down by any pointer (pedals, steering buttons).
  bool held(const Selectable& s) const;
  void reset();

  // Every graphic to draw, back to front, and the focus frame on top while it shows (items
  // without a graphic: plain rectangles of the tint's colour).
  struct DrawItem {
    Graphic* graphic;
    UiBox box;
    Color tint;
  };
  std::vector<DrawItem> drawList() const;
  // The same without the focus frame: what hit tests and the focus look through.
  std::vector<DrawItem> contentList() const;

  // The keyboard and gamepad focus.
  FocusNavigator& focus() { return m_focus; }
  const FocusNavigator& focus() const { return m_focus; }
  // The focus frame: its colour, thickness and gap around the control (reference pixels).
  static constexpr Color kFocusColor{1.0f, 0.82f, 0.1f, 1.0f};
  static constexpr float kFocusThickness = 5.0f;
  static constexpr float kFocusGap = 4.0f;

 private:
  struct PointerState {
    int id;
    Ref<Selectable> target;
    Vec2 last;
  };
  std::vector<PointerState> m_pointers;
  FocusNavigator m_focus;
  void dragSlider(Slider& s, Vec2 point);
};

void registerUiModel();

}  // namespace bd
