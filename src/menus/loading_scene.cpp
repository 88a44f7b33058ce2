// SPDX-License-Identifier: Apache-2.0
#include "menus/loading_scene.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

#include <cmath>

namespace bd {

void LoadingScene::onFirstActive() { startRoutine(load()); }

void LoadingScene::show(float progress) {
  if (Image* bar = FillBar.get()) bar->setFillAmount(progress);
  if (Text* t = ProgressText.get()) t->text = "Loading " + std::to_string(static_cast<int>(std::floor(progress * 100.0f))) + "%";
}

Routine LoadingScene::load() {
  std::shared_ptr<AsyncOperation> op = SceneManager::get().loadSceneAsync(object().scene()->buildIndex() + 1);
  show(0.0f);
  // The loaded scene replaces this one when the load is done, and this routine with it.
  while (!op->isDone) {
    show(op->progress);
    co_await nextFrame();
  }
  show(1.0f);
}

void LoadingScene::describe(TypeBuilder<LoadingScene>& t) {
  t.field("FillBar", &LoadingScene::FillBar).field("ProgressText", &LoadingScene::ProgressText);
}

}  // namespace bd
