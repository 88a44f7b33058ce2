// SPDX-License-Identifier: Apache-2.0
#include "level/ghost_player.h"

#include "level/ghost_store.h"
#include "level/main_script.h"
#include "level/run_state.h"
#include "level/time_system.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/model/model_renderer.h"
#include "progress/best_times.h"
#include "progress/data_storage.h"
#include "progress/player_settings.h"

namespace bd {

namespace {

// Replays a stored run as a copy of a bus that has nothing but its models. On first activation the
// player loads the recording of the current level and run class, picks the bus to copy, builds a
// hidden copy and keeps it in m_ghost. From then on the late frame poses that copy from m_track at
// the current level time. An empty m_ghost means there is nothing to play, so an early return
// during set-up leaves the later frames idle.
bool hasModels(const SceneObject& o) {
  if (o.getBehaviour<ModelRenderer>()) return true;
  for (const auto& c : o.children())
    if (hasModels(*c)) return true;
  return false;
}

// Copies the drawn parts below `from` (models only: no bodies, colliders or behaviours of play).
void copyModels(const SceneObject& from, SceneObject& to, const Color& tint) {
  for (const auto& child : from.children()) {
    // An inactive part is skipped with everything below it. A node without a model of its own is
    // still copied when a model hangs below it, because that model needs the node's transform.
    if (!child->activeSelf() || !hasModels(*child)) continue;
    SceneObject* copy = SceneObject::create(child->name(), &to.transform());
    const Transform& t = child->transform();
    copy->transform().setLocalPosition(t.localPosition());
    copy->transform().setLocalRotation(t.localRotation());
    copy->transform().setLocalScale(t.localScale());
    if (const ModelRenderer* m = child->getBehaviour<ModelRenderer>()) {
      auto* r = copy->addBehaviour<ModelRenderer>();
      r->model = m->model;
      // The product is taken per channel: an opaque part under the default tint alpha of 0.35 ends
      // at 0.35, one already at 0.5 ends at 0.175.
      r->tint = Color(m->tint.r * tint.r, m->tint.g * tint.g, m->tint.b * tint.b, m->tint.a * tint.a);
      r->castShadows = false;
    }
    copyModels(*child, *copy, tint);
  }
}

}  // namespace

bool GhostPlayer::shown() const {
  SceneObject* g = m_ghost.get();
  return g && g->activeInHierarchy();
}

void GhostPlayer::onFirstActive() {
  if (!player_settings::on(player_settings::kShowGhost)) return;
  MainScript* ms = MainScript::Instance();
  if (!ms) return;
  const std::string runClass = best_times::currentRunClass();
  auto recording = ghost_store::load(DataStorage::current_level, runClass);
  if (!recording) return;
  // The bus the best run was driven with, else the one driven now.
  const int v = recording->vehicle;
  // The recorded index is checked at both ends before use. An index out of range or an empty slot
  // gives null, and the current bus is taken instead.
  const SceneObject* source = v >= 0 && v < static_cast<int>(ms->AllPlayers.size()) ? ms->AllPlayers[std::size_t(v)].get() : nullptr;
  if (!source) source = ms->Player.get();
  if (!source) return;
  // The recording is moved away here, so later reads go through m_track.recording().
  m_track = replay::GhostTrack(std::move(*recording));
  build(*source);
  log::info("ghost: racing the best run of " + best_times::text(m_track.recording().runTime));
}

void GhostPlayer::build(const SceneObject& source) {
  SceneObject* root = SceneObject::create("GhostBus", object().scene());
  copyModels(source, *root, tint);
  const replay::GhostPose start = m_track.poseAt(0.0f);
  root->transform().setPositionAndRotation(start.position, start.rotation);
  root->setActive(false);
  m_ghost = root;
}

void GhostPlayer::onLateFrame() {
  SceneObject* ghost = m_ghost.get();
  if (!ghost) return;
  // The ghost sets off with the clock and keeps to the level's time from then on.
  const bool started = TimeSystem::running() || run_state::levelTime() > 0.0f || DataStorage::level_complete;
  if (ghost->activeSelf() != started) ghost->setActive(started);
  if (!started) return;
  const replay::GhostPose p = m_track.poseAt(run_state::levelTime());
  ghost->transform().setPositionAndRotation(p.position, p.rotation);
}

void GhostPlayer::describe(TypeBuilder<GhostPlayer>& t) {
  t.field("tint", &GhostPlayer::tint)
      .property("shown", &GhostPlayer::shown)
      .property("duration", &GhostPlayer::duration);
}

}  // namespace bd
