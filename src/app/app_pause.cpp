// SPDX-License-Identifier: Apache-2.0
#include "app/app_pause.h"

#include "platform/ads/app_open_network.h"
#include "platform/audio/model/audio_model.h"
#include "platform/core/runtime.h"

namespace bd {

AppPause& AppPause::get() {
  static AppPause p;
  return p;
}

void AppPause::setInBackground(bool background) {
  // A repeated report of the same state stops here, so leftForeground runs once per departure.
  if (background == m_background) return;
  // Taken before the flag changes so report can compare. Going to the background behind an advert
  // is paused before and after, so behaviours hear nothing new, yet the app-state listeners and
  // leftForeground still run.
  const bool wasPaused = paused();
  m_background = background;
  report(wasPaused);
  AppStateNotifier::notify(!background);
  if (background && leftForeground) leftForeground();
}

void AppPause::setAdvertShowing(bool showing) {
  if (showing == m_advert) return;
  const bool wasPaused = paused();
  m_advert = showing;
  // The advert's screen is in front: the game's music, engine and effects wait behind it.
  if (AudioBackend* sound = AudioSource::backend()) sound->setPaused(showing);
  report(wasPaused);
}

void AppPause::report(bool wasPaused) {
  if (paused() != wasPaused) Runtime::get().appPause(paused());
}

void AppPause::reset() {
  m_background = false;
  // The sound is resumed just when an advert had paused it. The leftForeground callback stays set.
  if (m_advert)
    if (AudioBackend* sound = AudioSource::backend()) sound->setPaused(false);
  m_advert = false;
}

}  // namespace bd
