#pragma once
// SPDX-License-Identifier: Apache-2.0
// Small steps the selection screens share: moving along the build order, showing objects behind
// references that may be empty, tinting images, reading stored cash.
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bd {

class SceneObject;
class SettingsStore;
class Image;
class Button;

namespace selection {

// What one free-cash video pays.
constexpr int kFreeCash = 1000;

// Loads the scene `offset` places after (negative: before) the active one in build order.
void loadRelative(int offset);

// Shows or hides what a reference points at; an empty reference does nothing.
void show(const Ref<SceneObject>& o, bool shown);
void show(const Ref<Image>& image, bool shown);
// The entry of a list, or an empty reference for an index outside it.
template <class T>
Ref<T> at(const std::vector<Ref<T>>& list, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : Ref<T>();
}
void setInteractable(const Ref<Button>& button, bool interactable);
void setInteractable(SceneObject* withButton, bool interactable);
// The image on an object (null when none).
Image* imageOf(SceneObject* o);
void tint(Image* image, const Color& c);
// The first child of an object, or null.
SceneObject* firstChild(SceneObject* o);

// The settings store the screens keep their keys in.
SettingsStore& prefs();

// Cash as every label shows it: the number followed by "$".
std::string cashText(int amount);

}  // namespace selection
}  // namespace bd
