// SPDX-License-Identifier: Apache-2.0
#include "platform/notice/notice.h"

#include "platform/core/installed.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"

namespace bd {
namespace {

// Puts a banner on a canvas of its own and decides when the player is told about saving.
// showSettingsNotice reports the state in which the store opened, while watchSaving compares the
// store's current problem with the one it last saw. Both turn a state into text, where an empty
// string means stay quiet, and pass the rest to showNotice. The remembered problem is kept in
// g_lastSaving, which the engine has to make before watchSaving runs.
constexpr const char* kObjectName = "PlatformNotice";
constexpr int kSortingOrder = 32000;  // above the game's canvases and the advert overlay
constexpr const char* kDiskFullText =
    "Your progress can't be saved right now: the disk is full. It will be saved as soon as there is room.";

SceneObject* panel(SceneObject& canvas, const std::string& text) {
  SceneObject* band = SceneObject::create("Panel", &canvas.transform());
  auto* rect = band->addBehaviour<UiRect>();
  rect->anchorMin = {0.5f, 0.0f};
  rect->anchorMax = {0.5f, 0.0f};
  rect->pivot = {0.5f, 0.0f};
  rect->anchoredPosition = {0, 92};  // below the top advert banner
  rect->sizeDelta = {1040, 72};
  auto* backing = band->addBehaviour<Image>();
  backing->color = Color(0.08f, 0.09f, 0.12f, 0.92f);
  backing->raycastTarget = false;
  SceneObject* line = SceneObject::create("Text", &band->transform());
  auto* full = line->addBehaviour<UiRect>();
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  // With the anchors stretched over the band, this makes the text 32 narrower than it: 1040 - 32 =
  // 1008.
  full->sizeDelta = {-32, 0};
  auto* t = line->addBehaviour<Text>();
  t->text = text;
  t->fontSize = 26;
  t->color = Color(1.0f, 0.93f, 0.75f, 1);
  return band;
}

}  // namespace

void PlatformNotice::onFrame() {
  seconds -= Time::unscaledDeltaTime();
  if (seconds <= 0) SceneObject::destroy(&object());
}

void PlatformNotice::describe(TypeBuilder<PlatformNotice>& t) {
  t.field("text", &PlatformNotice::text).field("seconds", &PlatformNotice::seconds);
}

PlatformNotice* showNotice(const std::string& text, float seconds) {
  Registry::get().add<PlatformNotice>("PlatformNotice");
  // Done before the new notice exists, otherwise the search would find and remove that one too.
  for (PlatformNotice* old : findObjectsOfType<PlatformNotice>(true)) SceneObject::destroy(&old->object());
  SceneObject* root = SceneObject::create(kObjectName);
  root->keepAcrossLoads();
  root->addBehaviour<Canvas>()->sortingOrder = kSortingOrder;
  panel(*root, text);
  auto* notice = root->addBehaviour<PlatformNotice>();
  notice->text = text;
  notice->seconds = seconds;
  log::info("Notice shown: " + text);
  return notice;
}

std::string settingsNoticeText(SettingsStore::Condition condition) {
  using C = SettingsStore::Condition;
  switch (condition) {
    case C::ReadOnly: return "Your progress can't be saved: the game's data folder is read-only.";
    case C::Unsaved: return "Your progress can't be saved this time: the save file can't be used.";
    case C::Restored: return "Your saved progress was damaged. The last good copy has been restored.";
    case C::Reset: return "Your saved progress was damaged and has been reset. The damaged file was kept.";
    case C::DiskFull: return kDiskFullText;
    case C::Normal: break;
  }
  return {};
}

void showSettingsNotice() {
  const std::string text = settingsNoticeText(SettingsStore::instance().condition());
  if (!text.empty()) showNotice(text, 8.0f);
}

// The earlier problem matters only when there is none now: None after DiskFull announces the
// recovery, None after None gives an empty string.
std::string savingNoticeText(SettingsStore::SavingProblem problem, SettingsStore::SavingProblem before) {
  using P = SettingsStore::SavingProblem;
  switch (problem) {
    case P::DiskFull: return kDiskFullText;
    case P::Failing: return "Your progress can't be saved right now. It will be saved as soon as the save file works again.";
    case P::None: break;
  }
  return before == P::None ? std::string() : "Your progress is being saved again.";
}

namespace {
// Empty until the first watchSaving call, which sets the starting point for comparison.
Installed<std::optional<SettingsStore::SavingProblem>> g_lastSaving;  // made by the engine
}  // namespace

EnginePart noticeEnginePart() { return g_lastSaving.make(); }

void watchSaving() {
  using P = SettingsStore::SavingProblem;
  SettingsStore& store = SettingsStore::instance();
  // A store opened on a full disk was told of at start (showSettingsNotice).
  std::optional<P>& known = *g_lastSaving;
  // A store that opened on a full disk starts from DiskFull, so the first call does not repeat the
  // start-up notice while the disk is still full. Once the problem becomes None, the recovery is
  // announced.
  if (!known) known = store.condition() == SettingsStore::Condition::DiskFull ? P::DiskFull : P::None;
  P& last = *known;
  const P now = store.savingProblem();
  if (now != last)
    if (const std::string text = savingNoticeText(now, last); !text.empty()) showNotice(text, 8.0f);
  // Stored on each call, so one change gives one notice rather than one per frame. A move from
  // DiskFull to Failing counts as a change as well.
  last = now;
}

}  // namespace bd
