// SPDX-License-Identifier: Apache-2.0
#include "platform/road/road_builder.h"

#include "platform/animation/keyframe_animation.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/path/follower/parabolic_path_follower.h"
#include "platform/road/generated_collider.h"
#include "platform/road/ground_catch.h"
#include "platform/road/road_mesh.h"
#include "platform/vehicle/autopilot/autopilot.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

// Lays out a list of road pieces and creates or places the scene objects that go with them.
// onCreate() calls build(), which first fills m_layout; the steps after it all read that layout,
// so it must be complete before they run. Positions in the layout are in road space: children of
// the road use them directly, while objects kept elsewhere are given the road's pose or have their
// points converted to world space. Mesh builders are emptied as their meshes are handed over for
// drawing, so a collider made from the same triangles needs its copy first.
constexpr float kCheckpointLift = 0.5f;  // metres above the surface: a respawn there drops onto the road

SceneObject* child(SceneObject& parent, const std::string& name, int layer = 0) {
  SceneObject* o = SceneObject::create(name, &parent.transform());
  o->setLayer(layer);
  return o;
}

MeshRenderer* drawWith(SceneObject& o, std::shared_ptr<const MeshData> mesh, const std::shared_ptr<Material>& material,
                       bool castShadows) {
  auto* mr = o.addBehaviour<MeshRenderer>();
  mr->mesh = MeshKind::None;
  mr->generated = std::move(mesh);
  mr->material = material;
  mr->castShadows = castShadows;
  return mr;
}

void solidWith(SceneObject& o, MeshData triangles) {
  // A part without triangles gets no collider at all, so callers need not test for that.
  if (triangles.indices.empty()) return;
  auto* c = o.addBehaviour<GeneratedMeshCollider>();
  c->mesh = std::make_shared<const MeshData>(std::move(triangles));
}

// A generated object under `group` that lies in the road's own space wherever the group is.
SceneObject* inRoadSpace(SceneObject& group, const Transform& road, const std::string& name, int layer = 0) {
  SceneObject* o = child(group, name, layer);
  Vec3 p;
  Quat q;
  road.worldPose(p, q);
  // Setting the world pose after parenting cancels the group's own position and rotation. Just the
  // road's position and rotation are passed on, not its scale.
  o->transform().setPositionAndRotation(p, q);
  return o;
}

void addBehaviours(SceneObject& o, const std::vector<std::string>& types) {
  for (const std::string& name : types) {
    const TypeInfo* type = Registry::get().find(name);
    // An unknown name, or a type that is no behaviour, costs a warning and is skipped; the
    // remaining names are still added, in list order.
    if (!type || !type->isBehaviour || !type->addTo) {
      log::warn("Road: no behaviour type '" + name + "'");
      continue;
    }
    o.addBehaviour(*type);
  }
}

// A positive turn about x tips +z downwards, so an upward pitch goes in negated.
Quat poseRotation(float yaw, float pitchUp) { return quatFromEuler({-pitchUp, yaw, 0.0f}); }

}  // namespace

void RoadScenery::describe(TypeBuilder<RoadScenery>& t) {
  t.field("kind", &RoadScenery::kind)
      .field("group", &RoadScenery::group)
      .field("materials", &RoadScenery::materials)
      .field("from", &RoadScenery::from)
      .field("to", &RoadScenery::to)
      .field("spacing", &RoadScenery::spacing)
      .field("count", &RoadScenery::count)
      .field("side", &RoadScenery::side)
      .field("offset", &RoadScenery::offset)
      .field("spread", &RoadScenery::spread)
      .field("height", &RoadScenery::height)
      .field("scale", &RoadScenery::scale)
      .field("seed", &RoadScenery::seed)
      .field("solid", &RoadScenery::solid);
}

void Road::describe(TypeBuilder<Road>& t) {
  t.field("pieces", &Road::pieces)
      .field("width", &Road::width)
      .field("barriers", &Road::barriers)
      .field("depth", &Road::depth)
      .field("kerbWidth", &Road::kerbWidth)
      .field("barrierHeight", &Road::barrierHeight)
      .field("barrierWidth", &Road::barrierWidth)
      .field("endWalls", &Road::endWalls)
      .field("surfaceLayer", &Road::surfaceLayer)
      .field("objectWidth", &Road::objectWidth)
      .field("surfaceMaterial", &Road::surfaceMaterial)
      .field("rampMaterial", &Road::rampMaterial)
      .field("sideMaterial", &Road::sideMaterial)
      .field("kerbMaterial", &Road::kerbMaterial)
      .field("barrierMaterial", &Road::barrierMaterial)
      .field("pillarMaterial", &Road::pillarMaterial)
      .field("barrierBehaviours", &Road::barrierBehaviours)
      .field("cruiseSpeed", &Road::cruiseSpeed)
      .field("cornerGrip", &Road::cornerGrip)
      .field("ground", &Road::ground)
      .field("groundMaterial", &Road::groundMaterial)
      .field("canyonMaterial", &Road::canyonMaterial)
      .field("groundDrop", &Road::groundDrop)
      .field("groundMargin", &Road::groundMargin)
      .field("catchBehaviours", &Road::catchBehaviours)
      .field("catchHeight", &Road::catchHeight)
      .field("catchClearance", &Road::catchClearance)
      .field("scenery", &Road::scenery)
      .property("built", &Road::built);
}

// Works the layout out afresh without storing it, so it can be asked for before build() and leaves
// m_layout alone.
RoadLayout Road::plan() const { return layOutRoad(pieces, RoadShape{width, barriers}); }

RouteOptions Road::routeOptions() const {
  RouteOptions o;
  o.cruiseSpeed = cruiseSpeed;
  o.cornerGrip = cornerGrip;
  return o;
}

void Road::onCreate() { build(); }

float Road::groundY() const {
  // The search starts at 0, so a road that stays above its origin has its ground measured from
  // there. A ramp's own rise is taken off first. With a groundDrop of 2, a lowest point of -3
  // gives -5, and a road wholly at 5 gives -2.
  float lowest = 0.0f;
  for (const RoadSample& x : m_layout.samples) lowest = std::min(lowest, x.position.y - x.rampRise);
  return lowest - groundDrop;
}

void Road::build() {
  if (m_built) return;
  // Set before the work starts, so a second call, even one made during the build, cannot create
  // the objects twice.
  m_built = true;
  m_layout = plan();
  buildStretches();
  buildGroundAndScenery();
  placeMarkers();
  layRoute();
}

void Road::buildStretches() {
  RoadDimensions dims;
  dims.depth = depth;
  dims.kerbWidth = kerbWidth;
  dims.barrierHeight = barrierHeight;
  dims.barrierWidth = barrierWidth;
  dims.endWalls = endWalls;
  std::vector<StretchMeshes> stretches = buildRoadMeshes(m_layout, dims);
  SceneObject& self = object();
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    StretchMeshes& m = stretches[i];
    const std::string n = std::to_string(i);
    SceneObject* s = child(self, "Stretch " + n, surfaceLayer);
    drawWith(*s, m.surface.take(), surfaceMaterial, false);
    solidWith(*s, std::move(m.solid));
    if (!m.ramp.empty()) drawWith(*child(*s, "Ramp", surfaceLayer), m.ramp.take(), rampMaterial, true);
    drawWith(*child(*s, "Sides", surfaceLayer), m.sides.take(), sideMaterial, false);
    if (!m.kerbs.empty()) drawWith(*child(*s, "Kerbs", surfaceLayer), m.kerbs.take(), kerbMaterial, false);
    if (!m.barriers.empty()) {
      // Barriers get an object beside the stretch, on layer 0 and not on surfaceLayer. The barrier
      // behaviours therefore sit on the object with the barrier collider and not on the one with
      // the road surface.
      SceneObject* b = child(self, "Barriers " + n);
      drawWith(*b, m.barriers.take(), barrierMaterial, true);
      solidWith(*b, std::move(m.barrierSolid));
      addBehaviours(*b, barrierBehaviours);
    }
  }
}

void Road::buildGroundAndScenery() {
  const float gy = groundY();
  const Transform& road = transform();
  if (SceneObject* g = ground.get()) {
    GroundPlan gp;
    gp.y = gy;
    gp.margin = groundMargin;
    GroundMeshes gm = growGround(m_layout, gp);
    SceneObject* floor = inRoadSpace(*g, road, "Ground");
    MeshData solid;
    // The triangles are copied for the collider before take() on the next line empties the
    // builder; in the other order the floor would be drawn but not solid.
    appendTriangles(solid, gm.ground.data());
    drawWith(*floor, gm.ground.take(), groundMaterial, false);
    solidWith(*floor, std::move(solid));
    if (!gm.canyon.empty()) drawWith(*inRoadSpace(*g, road, "Canyon"), gm.canyon.take(), canyonMaterial, false);
    if (!catchBehaviours.empty()) {
      // Beside the road, just above the ground: whatever leaves the road meets it where it comes down.
      GroundCatchPlan cp;
      cp.groundY = gy;
      cp.height = catchHeight;
      // Reach is measured from the road's edge, so the barrier's width is added to keep the full
      // clearance beyond it: a width of 0.5 and a clearance of 2 give 2.5 m.
      cp.clearance = barrierWidth + catchClearance;
      cp.margin = groundMargin;
      MeshData sheet = layGroundCatch(m_layout, cp);
      if (!sheet.indices.empty()) {
        SceneObject* c = inRoadSpace(*g, road, "Catch");
        auto* collider = c->addBehaviour<GeneratedMeshCollider>();
        collider->isTrigger = true;
        collider->mesh = std::make_shared<const MeshData>(std::move(sheet));
        addBehaviours(*c, catchBehaviours);
      }
    }
    // Pillars need a ground to stand on, so they are built only inside the ground branch. They
    // hang under the road's own object, which already puts them in road space.
    if (pillarMaterial) {
      RoadDimensions dims;
      dims.depth = depth;
      MeshParts pillars;
      buildPillars(m_layout, dims, gy, 28.0f, pillars);
      if (!pillars.empty()) {
        SceneObject* p = child(object(), "Pillars");
        MeshData solidPillars;
        appendTriangles(solidPillars, pillars.data());
        drawWith(*p, pillars.take(), pillarMaterial, true);
        solidWith(*p, std::move(solidPillars));
      }
    }
  }
  for (std::size_t i = 0; i < scenery.size(); ++i) {
    const RoadScenery& sc = scenery[i];
    SceneObject* group = sc.group.get();
    if (!group) continue;
    SceneryPlan plan;
    plan.kind = sc.kind;
    plan.from = sc.from;
    plan.to = sc.to;
    plan.spacing = sc.spacing;
    plan.count = sc.count;
    plan.side = sc.side;
    plan.offset = sc.offset;
    plan.spread = sc.spread;
    plan.height = sc.height;
    plan.scale = sc.scale;
    // At least one look is asked for even when no materials are listed, so the plan never carries
    // a count of zero.
    plan.looks = std::max<int>(1, static_cast<int>(sc.materials.size()));
    plan.seed = sc.seed;
    SceneryMeshes meshes = growScenery(m_layout, plan, gy);
    const std::string base = "Scenery " + std::to_string(i);
    for (std::size_t c = 0; c < meshes.chunks.size(); ++c)
      for (std::size_t k = 0; k < meshes.chunks[c].size(); ++k) {
        MeshParts& part = meshes.chunks[c][k];
        // The part's index within its chunk picks the material. With two materials, a part at
        // index 2 finds none and is skipped below.
        const auto material = k < sc.materials.size() ? sc.materials[k] : nullptr;
        if (part.empty() || !material) continue;  // a part with no look given is left out
        // An alpha below 0.999 counts as see-through and casts no shadow: 0.5 casts none, 1 does.
        // The material's plain colour is the fallback when it has no such entry.
        const bool blended = material->getColor("_Color", material->color).a < 0.999f;
        drawWith(*inRoadSpace(*group, road, base + " " + std::to_string(c) + " " + material->name), part.take(),
                 material, !blended);
      }
    // One collider serves all chunks of this entry, and it does not depend on the materials: parts
    // left undrawn above can still be solid.
    if (sc.solid && !meshes.solid.indices.empty()) solidWith(*inRoadSpace(*group, road, base + " Solid"), std::move(meshes.solid));
  }
}

void Road::placeMarkers() {
  const Transform& road = transform();
  Vec3 roadPos;
  Quat roadRot;
  road.worldPose(roadPos, roadRot);
  for (const Placement& pl : m_layout.placements) {
    // A placement refers to its piece by index, so the list must not be reordered or shortened
    // between plan() and this step.
    const RoadPiece& p = pieces[static_cast<std::size_t>(pl.piece)];
    SceneObject* o = p.object.get();
    if (!o) continue;
    Vec3 local = pl.position;
    if (p.kind == PieceKind::Checkpoint) local.y += kCheckpointLift;
    o->transform().setPositionAndRotation(road.transformPoint(local), roadRot * poseRotation(pl.yaw, pl.pitch));
    // The scale is the zone's size itself, which suits an object one unit wide and long. The lower
    // limit keeps a zone of no length from being flattened to nothing.
    if (p.kind == PieceKind::Zone) o->transform().setLocalScale({pl.width, 1.0f, std::max(pl.length, 0.5f)});
    // An object built for a road 8 m wide gets an x scale of 1.5 on one of 12 m. Object widths
    // below 1 count as 1, which also rules out dividing by zero. Coming after the zone's scale,
    // this one wins for a zone that has fit set.
    if (p.kind == PieceKind::Checkpoint || p.fit)
      o->transform().setLocalScale({pl.width / std::max(objectWidth, 1.0f), 1.0f, 1.0f});
  }
  for (const JumpPlan& j : m_layout.jumps)
    if (SceneObject* o = pieces[static_cast<std::size_t>(j.piece)].object.get()) layJump(j, *o);
  for (const LiftPlan& l : m_layout.lifts)
    if (SceneObject* o = pieces[static_cast<std::size_t>(l.piece)].object.get()) layLift(l, *o);
}

void Road::layJump(const JumpPlan& j, SceneObject& o) {
  const Transform& road = transform();
  Vec3 roadPos;
  Quat roadRot;
  road.worldPose(roadPos, roadRot);
  auto world = [&](const Vec3& local) { return road.transformPoint(local); };
  // The object moves first because its children move with it; the points and cameras below are
  // then set in world space and stay where they are put. Pitch is left at zero, so the object does
  // not lean with the ramp.
  o.transform().setPositionAndRotation(world(j.lip.position), roadRot * poseRotation(j.lip.yaw, 0.0f));

  const JumpFlight f = jumpFlight(m_layout, j);
  const std::vector<Vec3> arc = {f.lip, f.apex, f.land, f.on};
  if (auto* follower = o.getBehaviourInChildren<ParabolicPathFollower>(true)) {
    Transform* root = follower->pointsRoot ? follower->pointsRoot.get() : &follower->transform();
    std::vector<Transform*> points;
    for (int i = 0; i < root->childCount(); ++i) points.push_back(root->child(i));
    // Names compare as text, so "P10" comes before "P2"; numbers need leading zeros to follow the
    // flight's order. Equal names keep their child order.
    std::stable_sort(points.begin(), points.end(),
                     [](Transform* a, Transform* b) { return a->object()->name() < b->object()->name(); });
    // Fewer points than the arc has take its first ones; more repeat the last.
    for (std::size_t i = 0; i < points.size(); ++i) points[i]->setPosition(world(arc[std::min(i, arc.size() - 1)]));
  }
  // The view is worked out in road space, from the camera's place towards the top of the flight,
  // and then turned with the road. An object without a child of this name is left as it is.
  if (SceneObject* cam = o.findDescendant("Jump Camera"))
    cam->transform().setPositionAndRotation(world(f.camera), roadRot * lookRotation(f.apex - f.camera));
  if (SceneObject* view = o.findDescendant("Landing View"))
    view->transform().setPositionAndRotation(world(f.landingView), roadRot * lookRotation(f.land - f.landingView));
}

void Road::layLift(const LiftPlan& l, SceneObject& o) {
  const Transform& road = transform();
  Vec3 roadPos;
  Quat roadRot;
  road.worldPose(roadPos, roadRot);
  // Taken half way along the lift: a foot at 100 and a length of 12 read the sample at 106. Only x
  // and z come from it, while the height stays the foot's, where the platform starts.
  const RoadSample mid = m_layout.sampleAt(l.foot.s + l.length * 0.5f);
  const Vec3 centre(mid.position.x, l.foot.position.y, mid.position.z);
  o.transform().setPositionAndRotation(road.transformPoint(centre), roadRot * poseRotation(l.foot.yaw, 0.0f));
  auto* anim = o.getBehaviourInChildren<KeyframeAnimation>(true);
  if (!anim) return;
  // Wait, then climb at the route's pace; the platform stays at the top.
  const RouteOptions ro = routeOptions();
  const Vec3 start = anim->transform().localPosition();
  // Any keys already on the animation are replaced. The new ones start from its present local
  // position and climb along its parent's y axis.
  anim->keys.clear();
  anim->keys.push_back({0.0f, start, {0, 0, 0}});
  anim->keys.push_back({ro.liftWait, start, {0, 0, 0}});
  anim->keys.push_back({liftTravelSeconds(l.climb, ro), start + Vec3(0, l.climb, 0), {0, 0, 0}});
  anim->wrap = AnimationWrap::Once;
}

void Road::layRoute() {
  const std::vector<RouteWaypointPlan> plan = planRoute(m_layout, pieces, routeOptions());
  // Without waypoints no "Route" child is created.
  if (plan.empty()) return;
  SceneObject* r = child(object(), "Route");
  auto* route = r->addBehaviour<Route>();
  const Transform& road = transform();
  // Just the road's yaw is added to each heading, so a tilt of the road shows in the waypoints'
  // positions but not in their yaw. A heading of 350 on a road turned by 20 wraps to 10.
  const float roadYaw = road.eulerAngles().y;
  for (const RouteWaypointPlan& p : plan) {
    RouteWaypoint w;
    // The half metre is added in road space before the conversion, so on a tilted road it follows
    // the road's own up direction.
    w.position = road.transformPoint(p.position + Vec3(0, 0.5f, 0));
    w.yaw = wrap360(p.yaw + roadYaw);
    w.targetSpeed = p.speed;
    w.stop = p.stop;
    w.holdSeconds = p.hold;
    route->waypoints.push_back(w);
  }
}

void registerRoadTypes() {
  // Guards against a second registration, so calling this again does nothing.
  if (!Registry::get().firstTime("road")) return;
  Registry& r = Registry::get();
  // Each name is tied to a number, so these must stay in step with the enum's values; a kind
  // inserted in the middle of the enum would shift the ones after it.
  r.addEnum<PieceKind>("PieceKind", {{"straight", 0}, {"curve", 1}, {"ramp", 2}, {"gap", 3}, {"lift", 4},
                                     {"checkpoint", 5}, {"place", 6}, {"zone", 7}, {"barriers", 8}, {"parking", 9}});
  r.addEnum<RoadSide>("RoadSide", {{"both", 0}, {"left", 1}, {"right", 2}, {"none", 3}});
  r.addEnum<SceneryKind>("SceneryKind", {{"buildings", 0}, {"trees", 1}, {"lamps", 2}, {"pools", 3}, {"planets", 4},
                                         {"rocks", 5}, {"mountains", 6}, {"clouds", 7}, {"islands", 8}});
  r.add<RoadPiece>("RoadPiece");
  r.add<RoadScenery>("RoadScenery");
  r.add<GeneratedMeshCollider>("GeneratedMeshCollider");
  r.add<Road>("Road");
}

}  // namespace bd
