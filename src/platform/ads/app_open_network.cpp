// SPDX-License-Identifier: Apache-2.0
#include "platform/ads/app_open_network.h"

#include "platform/core/installed.h"

#include "platform/ads/ad_network_settings.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/ad_scheduler.h"
#include "platform/core/log.h"
#include "platform/device/device.h"

#include <algorithm>
#include <cmath>

namespace bd {
namespace {

// Shared by every app-open advert, as only one can be on screen; `shown` counts the adverts put up
// since the last reset().
struct NetworkState {
  bool initialized = false;
  bool showing = false;
  int shown = 0;
};

Installed<NetworkState> g_state;  // made by the engine

NetworkState& state() { return *g_state; }

const AdError kAppOpenNoFill{3, "No fill."};
const AdError kBadUnit{1, "Invalid ad unit id."};
const AdError kAlreadyShown{4, "The ad has already been shown."};
const AdError kAppOpenBusy{5, "Another full-screen advert is showing."};

// The simulated network's earnings for one app-open advert: 0.0025 USD, in micros.
constexpr std::int64_t kPaidMicros = 2500;

// Never below 1, so a screen that reports no width still gives a usable banner size.
int screenWidthPixels() { return std::max(1, Device::currentResolution().width); }

}  // namespace

// ---- app-open adverts -------------------------------------------------------------------------

void AppOpenAd::show() {
  // The close callback holds this pointer, so the advert lives until it is closed even if the game
  // drops it. The object must already be owned by a shared_ptr, as load() makes it; otherwise this
  // throws.
  std::shared_ptr<AppOpenAd> self = shared_from_this();
  // An advert used before reports that even when another is on screen. A busy screen leaves
  // m_shown false, so the same advert can be shown later.
  const AdError* failure = m_shown ? &kAlreadyShown : (FullScreenAdvert::showing() ? &kAppOpenBusy : nullptr);
  if (failure) {
    const AdError error = *failure;
    AdScheduler::deliverOnWorker([self, error] { self->onAdFullScreenContentFailed.fire(error); });
    return;
  }
  m_shown = true;
  const FullScreenAdvertLook look{"App-open advert", AdNetworkSettings::appOpenSeconds(), "Advert ends in ",
                                  "Tap X to return to the game", AdvertKind::AppOpen};
  // The flag is cleared before the closed event, so a handler that asks showing() gets false. The
  // `finished` value is ignored, because an app-open advert has no reward that depends on it.
  FullScreenAdvert::open(look, nullptr, [self](bool) {
    state().showing = false;
    AdScheduler::deliverOnWorker([self] { self->onAdFullScreenContentClosed.fire(); });
  });
  state().showing = true;
  ++state().shown;
  log::info("Ad network: showing app-open advert " + m_adUnitId);
  // All three events go out from one worker call, which fixes their order: opened, impression,
  // paid. The handlers have returned by the time show() does.
  AdScheduler::deliverOnWorker([self] {
    self->onAdFullScreenContentOpened.fire();
    self->onAdImpressionRecorded.fire();
    self->onAdPaid.fire(AdValue{"USD", kPaidMicros});
  });
}

void AppOpenNetwork::initialize(std::function<void()> onComplete) {
  // A delay of 0 still waits for the next tick, so initialized() does not change inside this call.
  // The flag is set before onComplete runs, so the callback already sees the network as ready.
  AdScheduler::get().after(0.0, [onComplete = std::move(onComplete)] {
    state().initialized = true;
    if (onComplete) AdScheduler::deliverOnWorker(onComplete);
  });
}

bool AppOpenNetwork::initialized() { return state().initialized; }

// Orientation and request are ignored. After the latency the callback gets either an advert with
// no error, or a null advert with an error; an empty unit id is refused before the fill is asked
// for.
void AppOpenNetwork::load(const std::string& adUnitId, ScreenOrientation, const AdRequest&,
                          AppOpenLoadCallback callback) {
  AdScheduler::get().after(AdNetworkSettings::latency(), [adUnitId, callback = std::move(callback)] {
    std::shared_ptr<AppOpenAd> ad;
    std::optional<AdError> error;
    if (adUnitId.empty())
      error = kBadUnit;
    else if (!AdNetworkSettings::nextLoadFills())
      error = kAppOpenNoFill;
    else
      ad = std::make_shared<AppOpenAd>(adUnitId);
    // Capturing by reference works only because deliverOnWorker() joins the thread before these
    // locals go.
    if (callback) AdScheduler::deliverOnWorker([&] { callback(ad, error); });
  });
}

// The height depends on the screen alone, not on the width asked for.
AdSize AppOpenNetwork::landscapeAnchoredAdaptiveBannerSize(int width) {
  AdSize size;
  size.adaptive = true;
  size.width = width == AdSize::kFullWidth ? screenWidthPixels() : std::max(1, width);
  // A landscape anchored banner is about a tenth of the screen height, between 32 and 90 pixels.
  const int screenHeight = std::max(1, Device::currentResolution().height);
  // A screen 720 high gives 72; 1080 gives 108, cut to 90; 240 gives 24, raised to 32.
  size.height = std::clamp(static_cast<int>(std::lround(screenHeight * 0.1)), 32, 90);
  return size;
}

bool AppOpenNetwork::showing() { return state().showing; }
int AppOpenNetwork::shownCount() { return state().shown; }

// Subscribers to app state changes are dropped as well, so they must subscribe again afterwards.
void AppOpenNetwork::reset() {
  state() = NetworkState{};
  AppStateNotifier::appStateChanged().clear();
}

// ---- banners ----------------------------------------------------------------------------------

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : m_adUnitId(std::move(adUnitId)), m_size(size), m_position(position) {
  // Resolved once here, so widthInPixels() gives real pixels from the start and does not follow a
  // later change of resolution.
  if (m_size.width == AdSize::kFullWidth) m_size.width = screenWidthPixels();
}

BannerView::~BannerView() {
  if (m_loadTask) AdScheduler::get().cancel(m_loadTask);
}

void BannerView::loadAd(const AdRequest&) {
  // A non-zero m_loadTask means a load is still waiting, so a second call during it is ignored.
  if (m_destroyed || m_loadTask) return;
  // The waiting task holds only a weak pointer, so a load does not keep a dropped banner alive.
  // The view must be owned by a shared_ptr, or the lock fails and the load ends without a report.
  std::weak_ptr<BannerView> weak = weak_from_this();
  m_loadTask = AdScheduler::get().after(AdNetworkSettings::latency(), [weak] {
    std::shared_ptr<BannerView> self = weak.lock();
    if (!self || self->m_destroyed) return;
    // Cleared before any event fires, so a handler of a failed load can call loadAd() again at
    // once.
    self->m_loadTask = 0;
    std::optional<AdError> error;
    if (self->m_adUnitId.empty())
      error = kBadUnit;
    else if (!AdNetworkSettings::nextLoadFills())
      error = kAppOpenNoFill;
    if (error) {
      AdScheduler::deliverOnWorker([&] { self->onBannerAdLoadFailed.fire(*error); });
      return;
    }
    self->m_loaded = true;
    // The view owns the strip and the strip owns the tap function; a strong pointer here would
    // form a cycle and neither would ever be freed.
    std::weak_ptr<BannerView> tapped = self;
    self->m_strip = std::make_unique<AdStrip>(self->m_position == AdPosition::Top ? "Top Banner" : "Bottom Banner",
                                              self->m_position, self->m_size.height, "Ad", [tapped] {
                                                // The locked pointer keeps the view alive until both
                                                // handlers have run. A tap reports opened and closed
                                                // together, as no page is really opened.
                                                if (auto b = tapped.lock())
                                                  AdScheduler::deliverOnWorker([b] {
                                                    b->onAdFullScreenContentOpened.fire();
                                                    b->onAdFullScreenContentClosed.fire();
                                                  });
                                              });
    // Applies a hide() or show() made while the load was still waiting.
    self->m_strip->setVisible(!self->m_hidden);
    if (!self->m_hidden) log::info("Ad network: showing banner " + self->m_adUnitId);
    AdScheduler::deliverOnWorker([&] { self->onBannerAdLoaded.fire(); });
  });
}

// Before the load has finished there is no strip, so only the wish is recorded and the load
// applies it. The log line is written only when a hidden strip comes into view.
void BannerView::show() {
  if (m_destroyed) return;
  m_hidden = false;
  if (m_strip) {
    if (!m_strip->visible()) log::info("Ad network: showing banner " + m_adUnitId);
    m_strip->setVisible(true);
  }
}

void BannerView::hide() {
  m_hidden = true;
  if (m_strip) m_strip->setVisible(false);
}

// Final: loadAd() and show() do nothing afterwards. Calling it twice is harmless, as the task id
// is then 0 and the strip is already gone.
void BannerView::destroy() {
  m_destroyed = true;
  if (m_loadTask) AdScheduler::get().cancel(m_loadTask);
  m_loadTask = 0;
  m_strip.reset();
}

float BannerView::heightInPixels() const { return static_cast<float>(m_size.height); }
float BannerView::widthInPixels() const { return static_cast<float>(m_size.width); }
bool BannerView::visibleOnScreen() const { return m_strip && m_strip->visible(); }

// ---- app state ---------------------------------------------------------------------------------

const char* appStateName(AppState state) { return state == AppState::Foreground ? "Foreground" : "Background"; }

namespace {
Installed<AtomicEvent<AppState>> g_appState;  // made by the engine
}  // namespace

AtomicEvent<AppState>& AppStateNotifier::appStateChanged() { return *g_appState; }

EnginePart AppOpenNetwork::enginePart() { return EnginePart::together(g_state.make(), g_appState.make()); }

// Handlers run on the worker thread, and notify() returns only after they have finished.
void AppStateNotifier::notify(bool foreground) {
  const AppState s = foreground ? AppState::Foreground : AppState::Background;
  AdScheduler::deliverOnWorker([s] { appStateChanged().fire(s); });
}

}  // namespace bd
