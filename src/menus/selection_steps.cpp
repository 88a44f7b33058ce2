// SPDX-License-Identifier: Apache-2.0
#include "menus/selection_steps.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

#include <string>

namespace bd::selection {

// Counts from the active scene: with index 3 active, +1 loads 4 and -1 loads 2. The sum is not
// checked against the ends of the build order here, and without an active scene nothing happens.
void loadRelative(int offset) {
  SceneManager& scenes = SceneManager::get();
  const Scene* active = scenes.activeScene();
  if (!active) return;
  scenes.loadScene(active->buildIndex() + offset);
}

void show(const Ref<SceneObject>& o, bool shown) {
  if (SceneObject* obj = o.get()) obj->setActive(shown);
}

void show(const Ref<Image>& image, bool shown) {
  // Switches the whole object that carries the image, not the image alone.
  if (Image* i = image.get()) i->object().setActive(shown);
}

void setInteractable(const Ref<Button>& button, bool interactable) {
  if (Button* b = button.get()) b->interactable = interactable;
}

// For callers that hold the object instead of the button; a null object or one without a button is
// left alone.
void setInteractable(SceneObject* withButton, bool interactable) {
  if (!withButton) return;
  if (Button* b = withButton->getBehaviour<Button>()) b->interactable = interactable;
}

Image* imageOf(SceneObject* o) { return o ? o->getBehaviour<Image>() : nullptr; }

void tint(Image* image, const Color& c) {
  if (image) image->color = c;
}

// Null covers both a null object and one without children. The pointer is borrowed from the
// parent's child list.
SceneObject* firstChild(SceneObject* o) { return o && !o->children().empty() ? o->children().front().get() : nullptr; }

SettingsStore& prefs() { return SettingsStore::instance(); }

std::string cashText(int amount) { return std::to_string(amount) + "$"; }

}  // namespace bd::selection
