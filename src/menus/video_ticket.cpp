// SPDX-License-Identifier: Apache-2.0
#include "menus/video_ticket.h"

#include "platform/ads/mediation_network.h"

namespace bd {

int VideoTicket::lastVideoShown() { return MediationNetwork::get().shownCount("rewarded"); }

void VideoTicket::request(const Step& subscribe, Step unsubscribeStep, const Step& show) {
  if (!m_subscribed) {
    if (subscribe) subscribe();
    m_unsubscribe = std::move(unsubscribeStep);
    m_subscribed = true;
  }
  const int before = lastVideoShown();
  if (show) show();
  const int after = lastVideoShown();
  if (after != before) {
    m_video = after;
    return;
  }
  // Nothing opened (no video ready, an advert already on screen, no manager). A video this ticket
  // already waits for goes on waiting (a second tap while it plays); otherwise nothing is left
  // subscribed to be paid by a video that some other control asks for later.
  if (m_video != 0 && m_video == after) return;
  end();
}

bool VideoTicket::redeem() {
  unsubscribe();
  const bool mine = m_video != 0 && m_video == lastVideoShown();
  m_video = 0;
  return mine;
}

void VideoTicket::end() {
  unsubscribe();
  m_video = 0;
}

void VideoTicket::unsubscribe() {
  if (!m_subscribed) return;
  m_subscribed = false;
  if (m_unsubscribe) m_unsubscribe();
  m_unsubscribe = nullptr;
}

namespace video_request {
void askManager() {
  if (KestrelAdsManager* m = KestrelAdsManager::instance) m->showRewardedVideoAd();
}
}  // namespace video_request

}  // namespace bd
