// SPDX-License-Identifier: Apache-2.0
#include "level/parking_assist.h"

#include "level/main_script.h"
#include "level/run_state.h"
#include "platform/core/scene.h"
#include "platform/physics/components/physics_components.h"
#include "progress/data_storage.h"
#include "progress/player_settings.h"
#include "track/parking_controller.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

// A bay without a box trigger is taken to be a bus bay of this size (metres, width by length).
constexpr float kBayWidth = 7.0f, kBayLength = 16.0f;
// A bus without a box collider, metres.
constexpr float kBusWidth = 2.5f, kBusLength = 12.0f;

Vec2 footprint(const SceneObject& o, Vec2 fallback) {
  const BoxCollider* box = o.getBehaviour<BoxCollider>();
  return box ? Vec2(box->size.x, box->size.z) : fallback;
}

// Puts an image at a place of the view (reference pixels from its centre, y down), its size and
// its turn (degrees clockwise on screen).
void place(Image* image, Vec2 at, Vec2 size, float clockwise) {
  if (!image) return;
  UiRect* rect = image->object().getBehaviour<UiRect>();
  if (!rect) return;
  rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.5f);
  rect->anchoredPosition = at;
  rect->sizeDelta = size;
  // A roll turns a graphic counter-clockwise on screen.
  image->object().transform().setLocalEulerAngles({0, 0, -clockwise});
}

}  // namespace

std::shared_ptr<Texture2D> ParkingAssist::ringSprite() {
  static const std::shared_ptr<Texture2D> sprite = [] {
    constexpr int n = 128;
    constexpr float inner = 0.70f, outer = 0.97f;  // of the radius
    std::vector<unsigned char> rgba(static_cast<std::size_t>(n * n * 4), 255);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float edge = 1.5f / n;  // one and a half texels of soft edge
        const float a = std::clamp((r - inner) / edge + 0.5f, 0.0f, 1.0f) * std::clamp((outer - r) / edge + 0.5f, 0.0f, 1.0f);
        rgba[static_cast<std::size_t>((y * n + x) * 4 + 3)] = static_cast<unsigned char>(std::lround(a * 255));
      }
    return Texture2D::fromPixels("parking_ring", n, n, std::move(rgba));
  }();
  return sprite;
}

bool ParkingAssist::insetShown() const {
  SceneObject* o = inset.get();
  return o && o->activeInHierarchy();
}

void ParkingAssist::show(bool shown) {
  if (SceneObject* o = inset.get(); o && o->activeSelf() != shown) o->setActive(shown);
}

ParkingController* ParkingAssist::nearestBay(const Vec3& busPosition) const {
  ParkingController* best = nullptr;
  float bestDistance = showDistance;
  for (const Ref<ParkingController>& ref : m_bays) {
    ParkingController* bay = ref.get();
    if (!bay || !bay->object().activeInHierarchy()) continue;
    const float d = glm::distance(bay->transform().position(), busPosition);
    if (d <= bestDistance) {
      bestDistance = d;
      best = bay;
    }
  }
  return best;
}

void ParkingAssist::onFrame() {
  SceneObject* bus = run_state::bus();
  if (!player_settings::on(player_settings::kParkingAssist) || !bus || !run_state::running()) return show(false);
  if (!m_looked) {
    // The level's own bays: the current level is active from the first frame on.
    for (ParkingController* bay : findObjectsOfType<ParkingController>()) m_bays.push_back(bay);
    m_looked = true;
  }
  ParkingController* bay = nearestBay(bus->transform().position());
  show(bay != nullptr);
  if (bay) draw(*bay, *bus);
}

void ParkingAssist::draw(const ParkingController& bay, const SceneObject& bus) {
  SceneObject* view = inset.get();
  if (!view) return;
  const UiBox box = uiBoxOf(*view);

  // The bay points up; the bus is seen from above in the bay's frame (x right, z forward = up).
  const Vec3 bayPos = bay.transform().position();
  const float bayYaw = bay.transform().eulerAngles().y;
  const Quat unturn = glm::inverse(quatFromEuler({0, bayYaw, 0}));
  const Vec3 local = unturn * (bus.transform().position() - bayPos);
  const float busYaw = bus.transform().eulerAngles().y;
  const float turn = deltaAngle(bayYaw, busYaw);  // clockwise on screen
  const Vec2 baySize = footprint(bay.object(), {kBayWidth, kBayLength});
  const Vec2 busSize = footprint(bus, {kBusWidth, kBusLength});

  // The view widens to keep the whole bus in it while it is still far off (the screen does not
  // clip), and closes in to `metresAcross` as it comes to the bay.
  const float reach = std::max({std::abs(local.x), std::abs(local.z), baySize.y * 0.5f}) + busSize.y * 0.5f + 1.0f;
  const float across = std::max({metresAcross, 2.0f * reach, 1.0f});
  const float px = std::min(box.w, box.h) / across;  // reference pixels a metre
  const float line = std::max(2.0f, lineMetres * px);
  const Vec2 busAt(local.x * px, -local.z * px);
  const float distance = glm::distance(bayPos, bus.transform().position());
  m_good = !(distance > bay.maxDistance) && ParkingController::linedUp(busYaw, bayYaw, bay.angleRange);

  place(bayArea.get(), {0, 0}, baySize * px, 0);
  const float halfW = baySize.x * 0.5f * px, halfL = baySize.y * 0.5f * px;
  const Vec2 lines[3][2] = {{{-halfW, 0}, {line, baySize.y * px}},
                            {{halfW, 0}, {line, baySize.y * px}},
                            {{0, -halfL}, {baySize.x * px + line, line}}};
  for (std::size_t i = 0; i < bayLines.size() && i < 3; ++i)
    if (Image* l = bayLines[i].get()) {
      place(l, lines[i][0], lines[i][1], 0);
      l->color = m_good ? goodColor : lineColor;
    }

  place(busBody.get(), busAt, busSize * px, turn);
  const float a = turn * kDegToRad;
  const Vec2 ahead(std::sin(a), -std::cos(a));  // the bus's forward on screen
  const float nose = std::max(3.0f, busSize.x * 0.6f * px);
  place(busNose.get(), busAt + ahead * (busSize.y * 0.5f * px - nose * 0.5f), {nose, nose}, turn);

  // The ring counts the hold that the parking panel counts.
  if (Image* r = ring.get()) {
    MainScript* ms = MainScript::Instance();
    SceneObject* panel = ms ? ms->CanvasObj.ParkingUI.get() : nullptr;
    const ParkingUI* hold = panel && panel->activeInHierarchy() ? panel->getBehaviour<ParkingUI>() : nullptr;
    if (r->object().activeSelf() != (hold != nullptr)) r->object().setActive(hold != nullptr);
    if (hold) {
      if (r->sprite != ringSprite()) r->sprite = ringSprite();
      r->setFillAmount(clamp01(hold->fillValue));
      const float size = std::min(box.w, box.h) * 0.9f;
      place(r, {0, 0}, {size, size}, 0);
    }
  }
}

void ParkingAssist::describe(TypeBuilder<ParkingAssist>& t) {
  t.field("inset", &ParkingAssist::inset)
      .field("bayArea", &ParkingAssist::bayArea)
      .field("bayLines", &ParkingAssist::bayLines)
      .field("busBody", &ParkingAssist::busBody)
      .field("busNose", &ParkingAssist::busNose)
      .field("ring", &ParkingAssist::ring)
      .field("metresAcross", &ParkingAssist::metresAcross)
      .field("showDistance", &ParkingAssist::showDistance)
      .field("lineMetres", &ParkingAssist::lineMetres)
      .field("lineColor", &ParkingAssist::lineColor)
      .field("goodColor", &ParkingAssist::goodColor)
      .property("insetShown", &ParkingAssist::insetShown)
      .property("linedUp", &ParkingAssist::linedUp);
}

}  // namespace bd
