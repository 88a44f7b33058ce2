#pragma once
// SPDX-License-Identifier: Apache-2.0
// One rewarded video pays once, and only the request that asked for it.
//
// A screen's video control keeps a VideoTicket. Asking through the ticket subscribes the control's
// handlers at most once (a second tap before the video pays adds no second subscription), asks for
// the video, and drops the request at once when no video opened for it, so no handler is left
// waiting to be paid by a video that another control asks for later. When a reward arrives, the
// handler redeems the ticket first: the answer is yes only while the rewarded video that opened for
// this request is still the last one the network has shown, and only once.
#include "ads/kestrel_ads_manager.h"
#include "ads/rewarded_request.h"

#include <functional>

namespace bd {

class VideoTicket {
 public:
  using Step = std::function<void()>;

  // `subscribe` and `unsubscribe` add and remove the control's handlers (either may be empty when
  // the control keeps its subscription some other way); `show` asks for the video.
  void request(const Step& subscribe, Step unsubscribe, const Step& show);
  // Called by the reward handler before it pays: ends the subscription and answers whether this
  // reward belongs to the request's own video. True at most once per video.
  bool redeem();
  // Ends the request without a reward (a close handler, a screen that goes away).
  void end();
  // A video opened for this request and has not paid yet.
  bool waiting() const { return m_video != 0; }

  // The serial number of the last rewarded video the mediation network has shown (0: none yet).
  static int lastVideoShown();

 private:
  void unsubscribe();
  Step m_unsubscribe;
  bool m_subscribed = false;
  int m_video = 0;  // serial of the rewarded video that opened for this request; 0: none
};

namespace video_request {

// The completion-event form: one handler on KestrelAdsManager::OnRewardedAdCompletedEvent.
template <class T>
void completionForm(VideoTicket& ticket, T* owner, void (T::*handler)(), const VideoTicket::Step& show) {
  ticket.request([owner, handler] { KestrelAdsManager::OnRewardedAdCompletedEvent.subscribe(owner, handler); },
                 [owner, handler] { KestrelAdsManager::OnRewardedAdCompletedEvent.unsubscribe(owner, handler); },
                 show);
}

// The handler-pair form: a close handler and a reward handler on the mediation network's events.
template <class T>
void pairForm(VideoTicket& ticket, T* owner, void (T::*onClose)(), void (T::*onReward)(AdPlacement),
              const VideoTicket::Step& show) {
  ticket.request([owner, onClose, onReward] { rewarded_request::subscribePair(owner, onClose, onReward); },
                 [owner, onClose, onReward] { rewarded_request::unsubscribePair(owner, onClose, onReward); }, show);
}

// Asks the mediation manager directly, as the mode and environment screens do.
void askManager();

}  // namespace video_request

}  // namespace bd
