#pragma once
// SPDX-License-Identifier: Apache-2.0
// The app's pause state, as a phone has it: the app is paused while it is in the background and
// while a full-screen advert (interstitial, rewarded video, app-open advert) is in front of the
// game, which on a phone is another screen. Each change of the paused state is reported once to
// every active behaviour (onAppPause, which the mediation manager passes on to its network);
// leaving and regaining the foreground also reaches the app-open network's app-state listeners.
//
// Behind an advert the game is held still: the app runs no game frame (no input, no physics, no
// game or real time for behaviours and routines), only the advert's own frames, until it closes;
// the game's sound (the audio sources' backend) is paused meanwhile and goes on after.
#include <functional>

namespace bd {

class AppPause {
 public:
  static AppPause& get();

  // The window lost (true) or regained (false) the foreground; the driver's `device background`.
  void setInBackground(bool background);
  // A full-screen advert came up (true) or went (false).
  void setAdvertShowing(bool showing);

  bool inBackground() const { return m_background; }
  // The game is held still behind an advert.
  bool behindAdvert() const { return m_advert; }
  bool paused() const { return m_background || m_advert; }

  // Back to running in the foreground with nothing reported (tests).
  void reset();

  // Runs each time the app leaves the foreground (the game pauses a running level here).
  std::function<void()> leftForeground;

 private:
  AppPause() = default;
  void report(bool wasPaused);
  bool m_background = false;
  bool m_advert = false;
};

}  // namespace bd
