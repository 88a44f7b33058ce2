// SPDX-License-Identifier: Apache-2.0
#include "platform/ads/advert_art.h"

#include "platform/core/scene_object.h"
#include "platform/render/model/render_model.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace bd {

namespace {

// The colours of the promotions.
constexpr Color kSkyTop{0.27f, 0.53f, 0.88f, 1};
constexpr Color kSkyLow{0.56f, 0.78f, 0.97f, 1};
constexpr Color kSun{1.0f, 0.87f, 0.36f, 1};
constexpr Color kCloud{1, 1, 1, 0.92f};
constexpr Color kHill{0.33f, 0.62f, 0.31f, 1};
constexpr Color kHillFar{0.45f, 0.7f, 0.42f, 1};
constexpr Color kGrass{0.28f, 0.55f, 0.25f, 1};
constexpr Color kRoad{0.21f, 0.22f, 0.25f, 1};
constexpr Color kMarking{0.96f, 0.96f, 0.92f, 1};
constexpr Color kGlass{0.72f, 0.88f, 0.98f, 1};
constexpr Color kTyre{0.1f, 0.1f, 0.11f, 1};
constexpr Color kHub{0.72f, 0.73f, 0.76f, 1};
constexpr Color kStep{0.78f, 0.74f, 0.66f, 1};
constexpr Color kStepTop{0.9f, 0.87f, 0.8f, 1};
constexpr Color kGold{1.0f, 0.8f, 0.2f, 1};
constexpr Color kGoldDeep{0.93f, 0.64f, 0.1f, 1};
constexpr Color kAction{0.98f, 0.5f, 0.13f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kShadow{0.05f, 0.1f, 0.2f, 0.55f};

constexpr Color kYellowBus{0.98f, 0.75f, 0.14f, 1};
constexpr Color kRedBus{0.86f, 0.2f, 0.17f, 1};
constexpr Color kBlueBus{0.18f, 0.42f, 0.84f, 1};
constexpr Color kGreenBus{0.2f, 0.66f, 0.42f, 1};

// Both the sky's height and the top of the grass come from this value, so the two move together.
constexpr float kHorizon = 470;  // where the hills meet the grass
constexpr float kRoadTop = 520, kRoadBottom = 680;

}  // namespace

// Built on the first call and shared by every round shape. All pixels start as opaque white and
// only their alpha is rewritten, which lets an image's colour tint the disc exactly.
std::shared_ptr<Texture2D> advert_art::disc() {
  static const std::shared_ptr<Texture2D> texture = [] {
    constexpr int n = 64;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Pixel centres are mapped to -1..1 across the texture, so the disc is centred and its rim
        // touches the edges at radius 1.
        const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        const float edge = (1.0f - std::sqrt(dx * dx + dy * dy)) * n * 0.5f;  // pixels inside the rim
        // The half-pixel offset puts the rim at half opacity and fades it over one pixel. Pixel
        // (0, 26) lies about 0.02 pixels inside the rim, so its alpha is 0.52 * 255, stored as
        // 133; a corner pixel is about 12 pixels outside and gets 0.
        rgba[(static_cast<std::size_t>(y) * n + x) * 4 + 3] =
            static_cast<unsigned char>(std::clamp(edge + 0.5f, 0.0f, 1.0f) * 255.0f);
      }
    return Texture2D::fromPixels("advert disc", n, n, std::move(rgba));
  }();
  return texture;
}

namespace {

// Both anchors sit on the same corner, so sizeDelta is the size itself and not a difference from
// the parent's size. With the pivot on that corner too, x and y are plain offsets inside the
// parent.
UiRect* place(SceneObject& o, float x, float y, float w, float h) {
  auto* r = o.addBehaviour<UiRect>();
  r->anchorMin = r->anchorMax = {0, 0};
  r->pivot = {0, 0};
  r->anchoredPosition = {x, y};
  r->sizeDelta = {w, h};
  return r;
}

// Scales the three colour channels and keeps alpha; `by` is below 1 for a darker shade.
Color darker(Color c, float by) { return {c.r * by, c.g * by, c.b * by, c.a}; }

void sky(SceneObject& p) {
  // Bands from the deep top to the pale horizon.
  constexpr int bands = 14;
  for (int i = 0; i < bands; ++i) {
    // Dividing by bands - 1 makes t run from exactly 0 to exactly 1, so the first band is kSkyTop
    // and the last is kSkyLow.
    const float t = static_cast<float>(i) / (bands - 1);
    const Color c{kSkyTop.r + (kSkyLow.r - kSkyTop.r) * t, kSkyTop.g + (kSkyLow.g - kSkyTop.g) * t,
                  kSkyTop.b + (kSkyLow.b - kSkyTop.b) * t, 1};
    // Each band is one pixel taller than its share, so no gap shows where rounding moves an edge.
    // The last one ends at 471, and the grass drawn later from 470 covers the extra pixel.
    advert_art::shape(p, "Sky", 0, kHorizon * i / bands, 1280, kHorizon / bands + 1, c);
  }
  advert_art::shape(p, "Sun", 1000, 110, 130, 130, kSun, true);
  // Each cloud is three overlapping ellipses; s scales both their offsets and their sizes. The
  // last puff of the second cloud lands at x = 760 + 110 * 0.8 = 848 and is 57.6 wide.
  for (const auto& [x, y, s] : {std::tuple{180.0f, 330.0f, 1.0f}, {760.0f, 250.0f, 0.8f}})
    for (const auto& [dx, dy, d] : {std::tuple{0.0f, 20.0f, 70.0f}, {45.0f, 0.0f, 90.0f}, {110.0f, 18.0f, 72.0f}})
      advert_art::shape(p, "Cloud", x + dx * s, y + dy * s, d * s, d * s * 0.8f, kCloud, true);
}

void land(SceneObject& p) {
  // The hills are whole ellipses that reach below the horizon, the far one down to 660. The grass
  // and road must come after them to hide their lower parts, and the far hill comes first to stand
  // behind the others.
  advert_art::shape(p, "Far Hill", 520, 360, 900, 300, kHillFar, true);
  advert_art::shape(p, "Hill", -200, 380, 800, 280, kHill, true);
  advert_art::shape(p, "Hill", 900, 400, 600, 240, kHill, true);
  advert_art::shape(p, "Grass", 0, kHorizon, 1280, 720 - kHorizon, kGrass);
  advert_art::shape(p, "Road", 0, kRoadTop, 1280, kRoadBottom - kRoadTop, kRoad);
  advert_art::shape(p, "Kerb", 0, kRoadTop, 1280, 6, kMarking);
  advert_art::shape(p, "Kerb", 0, kRoadBottom - 6, 1280, 6, kMarking);
  // Ten dashes start at 20, 150 and so on up to 1190, the last ending at 1260. At y 596 and 8 high
  // they are centred on 600, the middle of the road; moving the road means changing this number
  // too.
  for (float x = 20; x < 1280; x += 130) advert_art::shape(p, "Dash", x, 596, 70, 8, kMarking);
}

// Giant steps climbing away to the left, as in the stairs levels.
void steps(SceneObject& p) {
  for (int i = 0; i < 4; ++i) {
    // Heights fall 180, 135, 90, 45 from left to right, each step standing on the road's top edge.
    // A step is 132 wide but starts 130 after the last, so neighbours overlap by 2 and leave no
    // seam. The lowest ends at 562, clear of the bus at 650.
    const float h = 45.0f * (4 - i), x = 40.0f + 130.0f * i;
    advert_art::shape(p, "Step", x, kRoadTop - h, 132, h, kStep);
    advert_art::shape(p, "Step Top", x, kRoadTop - h, 132, 10, kStepTop);
  }
}

void bus(SceneObject& p, Color paint) {
  // Every part is placed from this box, so changing x or y moves the whole bus. The offsets of
  // windows, door and windscreen are fixed numbers, so a new w or h needs them adjusted as well.
  constexpr float x = 650, y = 360, w = 530, h = 190;
  advert_art::shape(p, "Bus Shadow", x - 10, y + h + 22, w + 30, 26, Color{0, 0, 0, 0.3f}, true);
  advert_art::shape(p, "Bus Body", x, y, w, h, paint);
  advert_art::shape(p, "Bus Roof", x + 12, y - 14, w - 40, 18, darker(paint, 0.85f));
  advert_art::shape(p, "Bus Stripe", x, y + 118, w, 16, kWhite);
  // The windows start at 674, 748, 822, 896 and 970; the last ends at 1030, before the door at
  // 1054.
  for (int i = 0; i < 5; ++i) advert_art::shape(p, "Bus Window", x + 24 + 74.0f * i, y + 22, 60, 62, kGlass);
  advert_art::shape(p, "Bus Door", x + 404, y + 22, 48, 150, darker(kGlass, 0.8f));
  advert_art::shape(p, "Bus Windscreen", x + 466, y + 22, 50, 86, kGlass);
  advert_art::shape(p, "Bus Headlight", x + w - 26, y + 140, 24, 24, Color{1, 0.97f, 0.8f, 1}, true);
  advert_art::shape(p, "Bus Bumper", x - 6, y + h - 14, w + 12, 16, Color{0.25f, 0.25f, 0.28f, 1});
  // Here cx is the wheel's centre. Tyre and hub share the centre y + h + 4 = 554, and they are
  // drawn after the body so that they cover its lower edge.
  for (const float cx : {x + 110, x + 420}) {
    advert_art::shape(p, "Bus Tyre", cx - 44, y + h - 40, 88, 88, kTyre, true);
    advert_art::shape(p, "Bus Hub", cx - 18, y + h - 14, 36, 36, kHub, true);
  }
}

void coin(SceneObject& p) {
  advert_art::shape(p, "Coin", 440, 300, 170, 170, kGoldDeep, true);
  // The face is inset by 12 on every side, which leaves the deeper gold as a rim. The mark uses
  // the same box as the face and so stays centred on it.
  advert_art::shape(p, "Coin Face", 452, 312, 146, 146, kGold, true);
  advert_art::text(p, "Coin Mark", "$", 452, 312, 146, 146, 96, kGoldDeep, true);
}

}  // namespace

namespace advert_art {

SceneObject* shape(SceneObject& parent, const char* name, float x, float y, float w, float h, Color color, bool round) {
  SceneObject* o = SceneObject::create(name, &parent.transform());
  place(*o, x, y, w, h);
  auto* image = o->addBehaviour<Image>();
  image->color = color;
  // Without this the picture would catch taps meant for the panel beneath.
  image->raycastTarget = false;
  if (round) image->sprite = advert_art::disc();
  return o;
}

// The returned object is the middle bar, not the whole pill: it starts h / 2 inside the left edge,
// and the ends are its children. For x 60, w 300, h 64 the bar covers 92 to 328, and the discs
// cover 60 to 124 and 296 to 360. A pill narrower than its height gets a bar of zero width.
SceneObject* pill(SceneObject& parent, const char* name, float x, float y, float w, float h, Color color) {
  SceneObject* o = shape(parent, name, x + h / 2, y, std::max(0.0f, w - h), h, color);
  shape(*o, "End", -h / 2, 0, h, h, color, true);
  shape(*o, "End", w - h * 1.5f, 0, h, h, color, true);
  return o;
}

SceneObject* text(SceneObject& parent, const char* name, const std::string& words, float x, float y, float w, float h,
                  int size, Color color, bool bold, TextAnchor alignment, bool shadow) {
  // dx is used for both axes, so the shadow falls diagonally.
  const auto add = [&](const char* n, float dx, Color c) {
    SceneObject* o = SceneObject::create(n, &parent.transform());
    place(*o, x + dx, y + dx, w, h);
    auto* t = o->addBehaviour<Text>();
    t->text = words;
    t->fontSize = size;
    t->bold = bold;
    t->color = c;
    t->alignment = alignment;
    return o;
  };
  // The shadow is made first so that the words draw over it. Its offset is 4.4 for size 88, while
  // size 34 would give 1.7 and is raised to 2. The returned object is the words, not the shadow.
  if (shadow) add("Shadow", std::max(2.0f, size * 0.05f), kShadow);
  return add(name, 0, color);
}

}  // namespace advert_art

namespace {
// Held inside a function so that it is constructed on first use, whatever the order in which other
// static objects start.
std::function<bool()>& returningPlayer() {
  static std::function<bool()> ask;
  return ask;
}
}  // namespace

// Replaces any earlier question; passing an empty function goes back to the unset state.
void setReturningPlayer(std::function<bool()> ask) { returningPlayer() = std::move(ask); }

Promotion promotionFor(AdvertKind kind, int sequence) {
  switch (kind) {
    case AdvertKind::Rewarded:
      return {"Reward ahead!", "Watch to the end and the reward is yours", "Keep watching", kGreenBus, false, true};
    case AdvertKind::AppOpen:
      // The first test sees whether a question is set, as calling an empty std::function throws;
      // the second asks it, afresh for each app-open promotion.
      if (returningPlayer() && returningPlayer()())
        return {"Welcome back!", "Your bus is warmed up and waiting for you", "Drive on", kYellowBus};
      return {"All aboard!", "Your first bus is fuelled up and waiting for you", "Start driving", kYellowBus};
    case AdvertKind::Banner:
      return {"BUSDRIVE", "Nine buses, fifteen levels", "Play", kRedBus};
    case AdvertKind::Interstitial:
      break;
  }
  static const Promotion turns[] = {
      {"BUSDRIVE", "Nine buses to buy and upgrade in the garage", "Open the garage", kRedBus},
      {"BUSDRIVE", "Ten timed levels at three difficulties", "Play now", kYellowBus},
      {"BUSDRIVE", "Climb five giant-step levels in the stairs mode", "Try the stairs", kBlueBus, true},
  };
  constexpr int n = static_cast<int>(std::size(turns));
  // The remainder of a negative number is negative in C++, so n is added before the second
  // remainder. Sequence 4 gives turn 1, and -1 gives turn 2 instead of an index before the array.
  return turns[((sequence % n) + n) % n];
}

void drawPromotion(SceneObject& panel, const Promotion& promo) {
  // One parent object holds the whole picture. Later children draw over earlier ones, so the calls
  // below run from back to front: sky, land, steps, bus, coin, words.
  SceneObject* art = SceneObject::create("Promotion", &panel.transform());
  place(*art, 0, 0, 1280, 720);
  sky(*art);
  land(*art);
  if (promo.stairs) steps(*art);
  bus(*art, promo.bus);
  if (promo.coin) coin(*art);
  advert_art::text(*art, "Headline", promo.headline, 60, 96, 1000, 100, 88, kWhite, true, TextAnchor::MiddleLeft, true);
  advert_art::text(*art, "Line", promo.line, 60, 196, 900, 60, 34, kWhite, false, TextAnchor::MiddleLeft, true);
  SceneObject* action = advert_art::pill(*art, "Action", 60, 276, 300, 64, kAction);
  // The label is a child of the pill's middle bar, which starts 32 (half the height) inside the
  // pill. The offset of -32 brings its box back to the pill's full 300 width, so the words are
  // centred.
  advert_art::text(*action, "Label", promo.action, -32, 0, 300, 64, 30, kWhite, true);
}

}  // namespace bd
