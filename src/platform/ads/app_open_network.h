#pragma once
// SPDX-License-Identifier: Apache-2.0
// The simulated app-open advert network: app-open adverts, adaptive banners and the app-state
// notifier. Like the real one, it reports on a thread other than the main thread (load answers,
// advert and banner events, app-state changes); whoever listens carries the work that touches
// scene objects to the main thread (main_thread::post).
#include "platform/ads/ad_records.h"
#include "platform/core/event.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bd {

class EnginePart;

class AdStrip;

// One loaded app-open advert. It can be shown once.
class AppOpenAd : public std::enable_shared_from_this<AppOpenAd> {
 public:
  explicit AppOpenAd(std::string adUnitId) : m_adUnitId(std::move(adUnitId)) {}
  const std::string& adUnitId() const { return m_adUnitId; }
  // Puts the advert on screen (full screen with a countdown and a close control).
  void show();
  bool shown() const { return m_shown; }

  AtomicEvent<> onAdFullScreenContentClosed;         // dismissed
  AtomicEvent<AdError> onAdFullScreenContentFailed;  // failed to present
  AtomicEvent<> onAdFullScreenContentOpened;         // presented
  AtomicEvent<> onAdImpressionRecorded;
  AtomicEvent<AdValue> onAdPaid;

 private:
  std::string m_adUnitId;
  bool m_shown = false;
};

// The banner of the app-open network, anchored at the top or bottom of the screen.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // Loads after the latency; once loaded the banner shows itself unless hidden.
  void loadAd(const AdRequest& request);
  void show();
  void hide();
  // Takes the banner off the screen for good; a pending load is dropped.
  void destroy();
  float heightInPixels() const;
  float widthInPixels() const;
  bool loaded() const { return m_loaded; }
  bool visibleOnScreen() const;
  bool destroyed() const { return m_destroyed; }
  const std::string& adUnitId() const { return m_adUnitId; }
  AdPosition position() const { return m_position; }

  AtomicEvent<> onBannerAdLoaded;
  AtomicEvent<AdError> onBannerAdLoadFailed;
  AtomicEvent<> onAdFullScreenContentOpened;  // opening: the player tapped the banner
  AtomicEvent<> onAdFullScreenContentClosed;  // closed: back from what the tap opened

 private:
  std::string m_adUnitId;
  AdSize m_size;
  AdPosition m_position;
  bool m_loaded = false;
  bool m_hidden = false;
  bool m_destroyed = false;
  std::uint64_t m_loadTask = 0;
  std::unique_ptr<AdStrip> m_strip;
};

using AppOpenLoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error)>;

class AppOpenNetwork {
 public:
  // The network's state and the app-state event, made by the engine.
  static EnginePart enginePart();
  // Starts the network; `onComplete` is told from the network's thread.
  static void initialize(std::function<void()> onComplete);
  static bool initialized();
  // Loads an app-open advert; the answer comes after the latency, from the network's thread.
  static void load(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                   AppOpenLoadCallback callback);
  // The adaptive banner size for landscape at `width` device pixels (AdSize::kFullWidth: the
  // whole screen width).
  static AdSize landscapeAnchoredAdaptiveBannerSize(int width);
  // Whether an app-open advert is on screen, and how many were shown this run.
  static bool showing();
  static int shownCount();
  static void reset();
};

enum class AppState { Background = 0, Foreground = 1 };
const char* appStateName(AppState state);

// Tells the app-open network's listeners that the app moved to the foreground or background.
class AppStateNotifier {
 public:
  static AtomicEvent<AppState>& appStateChanged();
  // The app calls this on focus changes (the driver too); listeners hear it from the network's
  // thread.
  static void notify(bool foreground);
};

}  // namespace bd
