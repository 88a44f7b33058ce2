// SPDX-License-Identifier: Apache-2.0
#include "ads/app_open_ad_manager.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace bd {

// Runs the app-open advert cycle and owns the single top banner. Start initialises the network,
// requests the banner, loads an app-open advert and shows it once it is available, then begins to
// listen for app state changes. After that a return to the foreground shows the held advert, and
// its dismissal or failure to present drops it and loads a replacement. Handlers that arrive off
// the main thread repost themselves through carryToMainThread, so the advert, its expiry time and
// the showing flag change on the main thread.
void AppOpenAdManager::onCreate() { instance.claimOrLeave(*this); }

void AppOpenAdManager::onDestroy() { instance.release(*this); }

void AppOpenAdManager::onFirstActive() {
  if (instance != this) return;  // a copy waiting to be destroyed
  startRoutine(Start());
}

Routine AppOpenAdManager::Start() {
  co_await nextFrame();
  // The completion callback is empty: nothing here waits for the network to report ready, and the
  // requests below follow at once.
  AppOpenNetwork::initialize([] {});
  RequestBanner();
  if (isFirstTime) {
    LoadAd(firstTimeAdUnitId);
    // No time limit: a failed first load leaves the run without app-open adverts.
    co_await waitUntil([this] { return IsAdAvailable(); });
    ShowAdIfAvailable();
  } else {
    // Nothing is shown at start in this branch; the loaded advert waits for the next change to the
    // foreground.
    LoadAd(fromBackgroundAdUnitId);
  }
  // Subscribing last means that a return to the foreground during the wait above cannot show the
  // first advert ahead of Start.
  AppStateNotifier::appStateChanged().subscribe(this, &AppOpenAdManager::OnAppStateChanged);
}

// Both tests are needed, because an expired advert stays in `ad` until something replaces it. The
// comparison is strict: an advert loaded at 10:00 is available until just before 14:00, and at
// 14:00 it no longer is.
bool AppOpenAdManager::IsAdAvailable() const { return ad != nullptr && AdClock::now() < _expireTime; }

double AppOpenAdManager::secondsOfLifeLeft() const {
  if (!ad) return 0.0;
  // The result turns negative after expiry: for an advert loaded five hours ago it is about -3600.
  return std::chrono::duration<double>(_expireTime - AdClock::now()).count();
}

// ---- banner -----------------------------------------------------------------------------------

void AppOpenAdManager::RequestBanner() {
  // One view at a time: while a banner exists, a further request keeps it and loads nothing.
  if (bannerView) return;
  const AdSize size = AppOpenNetwork::landscapeAnchoredAdaptiveBannerSize(AdSize::kFullWidth);
  bannerView = std::make_shared<BannerView>(bannerAdUnitId, size, AdPosition::Top);
  bannerView->loadAd(AdRequest{});
  bannerView->onBannerAdLoaded.subscribe(this, &AppOpenAdManager::HandleAdLoaded);
  bannerView->onBannerAdLoadFailed.subscribe(this, &AppOpenAdManager::HandleFailedToReceiveAd);
  bannerView->onAdFullScreenContentOpened.subscribe(this, &AppOpenAdManager::HandleAdOpened);
  bannerView->onAdFullScreenContentClosed.subscribe(this, &AppOpenAdManager::HandleAdClosed);
}

void AppOpenAdManager::hideBannerAd() {
  if (!bannerView) return;
  bannerView->hide();
  bannerView->destroy();
  // Clearing the pointer is what lets the next RequestBanner build and load a new view; without it
  // that call would return early and no banner would come back.
  bannerView.reset();
}

void AppOpenAdManager::HandleAdLoaded() {
  // Off the main thread this posts the same method and leaves. The posted call then gets false
  // here and runs the rest of the body.
  if (carryToMainThread(&AppOpenAdManager::HandleAdLoaded)) return;
  log::info("HandleAdLoaded event received");
  // The banner may have been hidden between the network's event and this call, in which case the
  // size is logged as 0 by 0.
  const float h = bannerView ? bannerView->heightInPixels() : 0.0f;
  const float w = bannerView ? bannerView->widthInPixels() : 0.0f;
  log::info("Ad Height: " + std::to_string(static_cast<int>(h)) + ", width: " + std::to_string(static_cast<int>(w)));
}

void AppOpenAdManager::HandleFailedToReceiveAd(AdError error) {
  if (carryToMainThread(&AppOpenAdManager::HandleFailedToReceiveAd, error)) return;
  log::info("HandleFailedToReceiveAd event received with message: " + error.message);
}

void AppOpenAdManager::HandleAdOpened() {
  if (carryToMainThread(&AppOpenAdManager::HandleAdOpened)) return;
  log::info("HandleAdOpened event received");
}

void AppOpenAdManager::HandleAdClosed() {
  if (carryToMainThread(&AppOpenAdManager::HandleAdClosed)) return;
  log::info("HandleAdClosed event received");
}

// ---- app-open advert --------------------------------------------------------------------------

void AppOpenAdManager::LoadAd(std::string adId) {
  // The callback holds a Ref instead of a plain pointer because the answer may come after the
  // manager is gone; the result is then dropped.
  Ref<AppOpenAdManager> self(this);
  AppOpenNetwork::load(adId, ScreenOrientation::LandscapeLeft, AdRequest{},
                       [self, adId](std::shared_ptr<AppOpenAd> loaded, std::optional<AdError> error) {
                         // The answer comes from the network's thread.
                         main_thread::post([self, adId, loaded, error] {
                           if (AppOpenAdManager* m = self.get()) m->HandleLoadResult(adId, loaded, error);
                         });
                       });
}

void AppOpenAdManager::HandleLoadResult(std::string adId, std::shared_ptr<AppOpenAd> loaded,
                                        std::optional<AdError> error) {
  // A failed load leaves the held advert, its expiry time and lastLoadedAd as they were, and
  // starts no new attempt.
  if (error || !loaded) {
    log::info("Failed to load the ad. (reason: " + (error ? error->message : std::string()) + ")");
    return;
  }
  // The four hours count from the handling of the answer on the main thread, not from the request.
  _expireTime = AdClock::now() + kAdLife;
  // Set only on success, so it names the unit of the advert held in `ad`; ShowAdIfAvailable picks
  // its log wording by it.
  lastLoadedAd = adId;
  ad = std::move(loaded);
}

void AppOpenAdManager::ShowAdIfAvailable() {
  if (!IsAdAvailable() || isShowingAd) {
    log::info("There are no ads loaded");
    return;
  }
  // The handlers belong to this one advert object, so every newly loaded advert needs them
  // attached. That happens before show() so that its first events find a listener.
  ad->onAdFullScreenContentClosed.subscribe(this, &AppOpenAdManager::HandleAdDismissed);
  ad->onAdFullScreenContentFailed.subscribe(this, &AppOpenAdManager::HandleAdFailedToPresent);
  ad->onAdFullScreenContentOpened.subscribe(this, &AppOpenAdManager::HandleAdPresented);
  ad->onAdImpressionRecorded.subscribe(this, &AppOpenAdManager::HandleAdImpressionRecorded);
  ad->onAdPaid.subscribe(this, &AppOpenAdManager::HandleAdPaid);
  log::info(std::string("Showing AD ") +
            (lastLoadedAd == firstTimeAdUnitId ? " for the first time." : "Returning from the backgrouund") +
            " ID: " + lastLoadedAd);
  ad->show();
}

void AppOpenAdManager::OnAppStateChanged(AppState state) {
  if (carryToMainThread(&AppOpenAdManager::OnAppStateChanged, state)) return;
  log::info(std::string("App State is ") + appStateName(state));
  // Testing availability here keeps a return without a usable advert from logging "There are no
  // ads loaded". An advert already on screen is caught by isShowingAd inside ShowAdIfAvailable.
  if (state == AppState::Foreground && IsAdAvailable())
    if (AppOpenAdManager* m = Instance()) m->ShowAdIfAvailable();
}

void AppOpenAdManager::HandleAdDismissed() {
  if (carryToMainThread(&AppOpenAdManager::HandleAdDismissed)) return;
  log::info("Closed app open ad");
  // With the pointer cleared, IsAdAvailable answers false until the replacement arrives, so a
  // foreground change in between shows nothing.
  ad.reset();
  isShowingAd = false;
  LoadAd(fromBackgroundAdUnitId);
}

void AppOpenAdManager::HandleAdFailedToPresent(AdError error) {
  if (carryToMainThread(&AppOpenAdManager::HandleAdFailedToPresent, error)) return;
  log::info("Failed to present the ad (reason: " + error.message + ")");
  // The failed advert is dropped rather than tried again. isShowingAd is left alone, since it is
  // set when an advert reports that it opened.
  ad.reset();
  LoadAd(fromBackgroundAdUnitId);
}

void AppOpenAdManager::HandleAdPresented() {
  if (carryToMainThread(&AppOpenAdManager::HandleAdPresented)) return;
  isShowingAd = true;
}

void AppOpenAdManager::HandleAdImpressionRecorded() {
  if (carryToMainThread(&AppOpenAdManager::HandleAdImpressionRecorded)) return;
  log::info("Recorded ad impression");
}

void AppOpenAdManager::HandleAdPaid(AdValue value) {
  if (carryToMainThread(&AppOpenAdManager::HandleAdPaid, value)) return;
  log::info("Received paid event. (currency: " + value.currencyCode + ", value: " + std::to_string(value.value));
}

void AppOpenAdManager::describe(TypeBuilder<AppOpenAdManager>& t) {
  t.field("bannerAdUnitId", &AppOpenAdManager::bannerAdUnitId)
      .field("firstTimeAdUnitId", &AppOpenAdManager::firstTimeAdUnitId)
      .field("fromBackgroundAdUnitId", &AppOpenAdManager::fromBackgroundAdUnitId)
      .field("isShowingAd", &AppOpenAdManager::isShowingAd)
      .field("lastLoadedAd", &AppOpenAdManager::lastLoadedAd)
      .field("isFirstTime", &AppOpenAdManager::isFirstTime)
      .property("IsAdAvailable", &AppOpenAdManager::IsAdAvailable)
      .property("secondsOfLifeLeft", &AppOpenAdManager::secondsOfLifeLeft)
      .op("IsFirstTimeOpening", &AppOpenAdManager::IsFirstTimeOpening)
      .op("RequestBanner", &AppOpenAdManager::RequestBanner)
      .op("showBannerAd", &AppOpenAdManager::showBannerAd)
      .op("hideBannerAd", &AppOpenAdManager::hideBannerAd)
      .op("LoadAd", &AppOpenAdManager::LoadAd)
      .op("ShowAdIfAvailable", &AppOpenAdManager::ShowAdIfAvailable)
      .op("OnAppStateChanged", &AppOpenAdManager::OnAppStateChanged);
}

}  // namespace bd
