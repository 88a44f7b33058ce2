// SPDX-License-Identifier: Apache-2.0
#include "app/driver_press.h"

#include "platform/ads/ad_overlay.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace bd {

namespace {

using Reply = Driver::Reply;
using ErrorKind = Driver::ErrorKind;

// The control an object carries: a button, else a toggle.
Selectable* controlOf(const SceneObject& o) {
  if (Button* b = o.getBehaviour<Button>()) return b;
  return o.getBehaviour<Toggle>();
}

// The button or toggle a label belongs to: the nearest one on it or above it.
Selectable* controlAbove(SceneObject& o) {
  for (SceneObject* at = &o; at; at = at->parent())
    if (Selectable* s = controlOf(*at)) return s;
  return nullptr;
}

// Every button or toggle with a text that reads `label`, in scene order, each once.
std::vector<Selectable*> controlsLabelled(const std::string& label) {
  std::vector<Selectable*> found;
  for (Scene* scene : SceneManager::get().loadedScenes())
    scene->forEachObject([&](SceneObject& o) {
      if (o.destroyPending()) return;
      for (Text* t : o.getBehaviours<Text>())
        if (t->text == label)
          if (Selectable* s = controlAbove(o); s && std::find(found.begin(), found.end(), s) == found.end())
            found.push_back(s);
    });
  return found;
}

bool underAdvert(const SceneObject& o) {
  if (!FullScreenAdvert::showing()) return false;
  const SceneObject* advert = FullScreenAdvert::root();
  for (const SceneObject* at = &o; at; at = at->parent())
    if (at == advert) return false;
  return true;
}

Reply pressControl(Selectable& s, const std::string& target) {
  SceneObject& o = s.object();
  const std::string wanted = "a visible, interactable button '" + Driver::excerpt(target) + "'";
  if (!o.activeInHierarchy()) return Reply::fail(wanted, "hidden");
  if (!s.interactable || !s.enabled()) return Reply::fail(wanted, "not interactable");
  if (underAdvert(o)) return Reply::fail(wanted, "under a full-screen advert");
  if (auto* b = dynamic_cast<Button*>(&s))
    UiSystem::press(*b);
  else if (auto* t = dynamic_cast<Toggle*>(&s))
    t->setIsOn(!t->isOn());
  return Reply::ok({{"press", Driver::excerpt(target)}});
}

Reply pressByLabel(const std::vector<Selectable*>& labelled, const std::string& label) {
  std::vector<Selectable*> usable;
  for (Selectable* s : labelled)
    if (s->usable()) usable.push_back(s);
  if (usable.size() > 1) {
    std::string paths;
    for (Selectable* s : usable) paths += (paths.empty() ? "" : ", ") + s->object().path();
    return Reply::error(ErrorKind::Usage, "the label '" + Driver::excerpt(label) + "' is on " +
                                              std::to_string(usable.size()) + " buttons: " + paths +
                                              " (press one by its path)");
  }
  // One a player can use, or else the first that is there, for the reason it cannot be pressed.
  return pressControl(usable.empty() ? *labelled.front() : *usable.front(), label);
}

}  // namespace

Reply pressButton(const std::string& target) {
  SceneObject* o = findObject(target);
  if (o)
    if (Selectable* s = controlOf(*o)) return pressControl(*s, target);
  const std::vector<Selectable*> labelled = controlsLabelled(target);
  if (!labelled.empty()) return pressByLabel(labelled, target);
  if (!o) return Reply::error(ErrorKind::Missing, "no object '" + Driver::excerpt(target) + "'");
  return Reply::error(ErrorKind::Missing, "object '" + Driver::excerpt(target) + "' has no Button or Toggle");
}

}  // namespace bd
