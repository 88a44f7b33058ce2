#pragma once
// SPDX-License-Identifier: Apache-2.0
// The driver's `press`: a click on a button (or a tap on a toggle) as a player would make it.
#include "app/driver.h"

#include <string>

namespace bd {

// `target` is an object's path or name, or a button's label text. A path that names a button or
// toggle is pressed; otherwise the label picks the one button or toggle whose own text (on it or
// below it) reads exactly that, and several usable ones are an error naming them. A player could
// not press it (the reply is a failure) when it is hidden, not interactable, or under a
// full-screen advert.
Driver::Reply pressButton(const std::string& target);

}  // namespace bd
