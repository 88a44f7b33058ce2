// SPDX-License-Identifier: Apache-2.0
#include "level/arc_preview.h"

#include "level/main_script.h"
#include "level/run_state.h"
#include "platform/core/scene.h"
#include "platform/path/parabolic_path.h"
#include "platform/render/frames_shown.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/player_settings.h"
#include "track/jump_control.h"

#include <algorithm>

namespace bd {

namespace {

// The bus heads for a ramp when its take-off point lies within this angle of the bus's nose and
// the bus runs the way the arc flies (cosines).
constexpr float kAheadCos = 0.7f;
// A cosine of 0.5 allows 60 degrees between the nose and the arc's direction, wider than the
// roughly 46 degrees that 0.7 allows towards the take-off point.
constexpr float kAlongCos = 0.5f;

// Drops the height, so headings and distances are compared on the ground plane.
Vec2 flat(const Vec3& v) { return {v.x, v.z}; }

// A near-zero vector gives zero instead of a division by almost nothing. Its dot product with any
// direction is 0, which fails both cosine limits.
Vec2 unitOr0(Vec2 v) {
  const float n = glm::length(v);
  return n > 1e-4f ? v / n : Vec2(0);
}

}  // namespace

bool ArcPreview::shown() const {
  SceneObject* r = m_root.get();
  return r && r->activeInHierarchy();
}

// Touches the active state only when it changes. Hiding also forgets the ramp, so ramp() is null
// while nothing shows; before build there is no root and only that reset happens.
void ArcPreview::show(bool shown) {
  if (SceneObject* r = m_root.get(); r && r->activeSelf() != shown) r->setActive(shown);
  if (!shown) m_ramp.reset();
}

void ArcPreview::build() {
  SceneObject* root = SceneObject::create("ArcPreview", object().scene());
  // At least two marks, so that both ends of the arc get one; a setting of 100 is cut to 64.
  const int n = std::clamp(marks, 2, 64);
  for (int i = 0; i < n; ++i) {
    SceneObject* mark = SceneObject::create("Mark " + std::to_string(i), &root->transform());
    auto* mesh = mark->addBehaviour<MeshRenderer>();
    mesh->mesh = MeshKind::Sphere;
    mesh->size = Vec3(markSize);
    mesh->material = material;
    mesh->castShadows = false;
    m_marks.push_back(mark);
  }
  SceneObject* landing = SceneObject::create("Landing", &root->transform());
  auto* disc = landing->addBehaviour<MeshRenderer>();
  disc->mesh = MeshKind::Cylinder;
  disc->size = Vec3(landingSize, 0.08f, landingSize);
  disc->material = landingMaterial ? landingMaterial : material;
  disc->castShadows = false;
  m_landing = landing;
  // Stays hidden until drawArc has placed the marks, since they have no useful positions yet.
  root->setActive(false);
  m_root = root;
}

JumpControl* ArcPreview::rampAhead(const SceneObject& bus, float speed) const {
  const Vec3 at = bus.transform().position();
  const Vec2 nose = unitOr0(flat(bus.transform().forward()));
  JumpControl* best = nullptr;
  // Serves as both the range limit and the best distance so far. With ramps at 60 and 40 metres,
  // the nearer one wins in either order.
  float bestDistance = showDistance;
  for (const Ref<JumpControl>& ref : m_ramps) {
    JumpControl* ramp = ref.get();
    ParabolicPathFollower* arc = ramp ? ramp->Parabola.get() : nullptr;
    if (!arc || !ramp->object().activeInHierarchy() || speed < ramp->minSpeed) continue;
    const std::vector<glm::vec3> points = arc->pointPositions();
    if (points.size() < 2) continue;
    const Vec2 toTakeOff = flat(points.front() - at);
    const float d = glm::length(toTakeOff);
    if (d > bestDistance) continue;
    // Runs from the first point to the last, so a ramp approached from its landing side gives a
    // negative dot product and is dropped.
    const Vec2 along = unitOr0(flat(points.back() - points.front()));
    if (glm::dot(nose, unitOr0(toTakeOff)) < kAheadCos || glm::dot(nose, along) < kAlongCos) continue;
    bestDistance = d;
    best = ramp;
  }
  return best;
}

// Relies on rampAhead having checked that the ramp has a follower with at least two points. The
// path is rebuilt on each call, so changes to the points or speed show at once.
void ArcPreview::drawArc(const JumpControl& ramp) {
  const ParabolicPathFollower* follower = ramp.Parabola.get();
  const path::ParabolicPath arc(follower->pointPositions(), follower->speed);
  const float duration = arc.duration();
  const std::size_t n = m_marks.size();
  for (std::size_t i = 0; i < n; ++i)
    if (SceneObject* mark = m_marks[i].get()) {
      // Marks are spaced evenly in time, not distance: with 18 marks and a 3.4 second flight they
      // stand 0.2 seconds apart, the first at 0 and the last at 3.4.
      const float t = n > 1 ? duration * static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
      mark->transform().setPosition(arc.position(t));
    }
  // The arc ends where the bus's origin lands, at its wheels' centres: the disc lies on the ground.
  if (SceneObject* landing = m_landing.get())
    landing->transform().setPosition(arc.position(duration) - Vec3(0, groundBelowLanding, 0));
}

void ArcPreview::onFrame() {
  MainScript* ms = MainScript::Instance();
  SceneObject* bus = run_state::bus();
  VehicleController* v = run_state::vehicle();
  // Through the jump camera's first moments the arc still shows; once the bus flies it is no preview.
  if (!framesShown() || !player_settings::on(player_settings::kArcPreview) || !ms || !bus || !v ||
      v->drivenExternally() || !run_state::running())
    return show(false);
  // The search for ramps is made once, on the first frame that passes the checks above; later
  // frames reuse the list.
  if (!m_looked) {
    for (JumpControl* ramp : findObjectsOfType<JumpControl>()) m_ramps.push_back(ramp);
    m_looked = true;
  }
  JumpControl* ramp = rampAhead(*bus, v->speed());
  if (!ramp) return show(false);
  // The objects are made only when a first ramp qualifies, then reused for later ramps. They are
  // moved before being shown, so the old arc does not appear at the new ramp.
  if (!m_root) build();
  drawArc(*ramp);
  m_ramp = ramp;
  show(true);
}

void ArcPreview::describe(TypeBuilder<ArcPreview>& t) {
  t.field("marks", &ArcPreview::marks)
      .field("markSize", &ArcPreview::markSize)
      .field("landingSize", &ArcPreview::landingSize)
      .field("showDistance", &ArcPreview::showDistance)
      .field("groundBelowLanding", &ArcPreview::groundBelowLanding)
      .field("material", &ArcPreview::material)
      .field("landingMaterial", &ArcPreview::landingMaterial)
      .property("shown", &ArcPreview::shown);
}

}  // namespace bd
