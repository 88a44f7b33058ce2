// SPDX-License-Identifier: Apache-2.0
#include "remote/xpromotion.h"

#include "progress/level_control.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/net/picture_download.h"
#include "platform/services/services_address.h"
#include "remote/picture_fit.h"

namespace bd {

void Xpromo_campaigns::describe(TypeBuilder<Xpromo_campaigns>& t) {
  t.field("campaign_name", &Xpromo_campaigns::campaign_name)
      .field("store_url", &Xpromo_campaigns::store_url)
      .field("promoImage_url", &Xpromo_campaigns::promoImage_url)
      .field("buttonText", &Xpromo_campaigns::buttonText);
}

void Xpromo_campaignsList::describe(TypeBuilder<Xpromo_campaignsList>& t) {
  t.field("xpromo_campaigns", &Xpromo_campaignsList::xpromo_campaigns);
}

Xpromo_campaignsList parseCampaignList(const std::string& text) {
  Xpromo_campaignsList list;
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // line tests, instead of throwing.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return list;
  const auto arr = doc.find("xpromo_campaigns");
  if (arr == doc.end() || !arr->is_array()) return list;
  for (const Json& e : *arr) {
    Xpromo_campaigns c;
    if (e.is_object()) {
      auto str = [&e](const char* key) {
        const auto it = e.find(key);
        return (it != e.end() && it->is_string()) ? it->get<std::string>() : std::string();
      };
      c.campaign_name = str("campaign_name");
      c.store_url = str("store_url");
      c.promoImage_url = str("promoImage_url");
      c.buttonText = str("buttonText");
    }
    // Added even when the element is no object, so positions match the array:
    // [{"campaign_name":"a"}, 5] gives two campaigns, the second with four empty fields.
    list.xpromo_campaigns.push_back(std::move(c));
  }
  return list;
}

void XPromotion::onCreate() { instance.claimOrLeave(*this); }

void XPromotion::onDestroy() { instance.release(*this); }

// Needs jsonstring and currentCompaing filled in beforehand. The first campaign whose name matches
// exactly is copied, its button text shown and its picture load started; with no match
// mcurrent_campaign stays as it was.
void XPromotion::InitlizeXpromo() {
  // Entries without a usable name parse to an empty one, so an empty current name would otherwise
  // match such an entry.
  if (currentCompaing.empty()) return;
  myCampainList = parseCampaignList(jsonstring);
  for (const Xpromo_campaigns& c : myCampainList.xpromo_campaigns) {
    if (c.campaign_name != currentCompaing) continue;
    mcurrent_campaign = c;
    if (Text* t = Btntext.get()) t->text = c.buttonText;
    startRoutine(afterinit());
    return;
  }
}

Json XPromotion::currentCampaignJson() const { return mcurrent_campaign ? writeValue(*mcurrent_campaign) : Json(); }

// Sets isInitiliezed only as its last step. Every early exit leaves the flag as it was, so after a
// failed first load CallRoutine can try again and showPanel goes straight to completing the level.
Routine XPromotion::afterinit() {
  co_await waitSeconds(3.0f);
  if (!mcurrent_campaign) co_return;
  // The replace handler substitutes invalid UTF-8 in the remote texts; the default one would throw
  // from dump.
  log::info("Xpromo LoadImage" + log::printable(currentCampaignJson().dump(-1, ' ', false, Json::error_handler_t::replace)));
  const std::string url = ServicesAddress::resolve(mcurrent_campaign->promoImage_url);
  // When resolve gives an empty address, the campaign's own text is used as it stands.
  auto request = downloadPicture(url.empty() ? mcurrent_campaign->promoImage_url : url, {8u << 20, 30.0, 10.0}, {},
                                 ServicesAddress::cacheFolder());
  co_await waitFor(request);
  std::string failure;
  // A failed transfer and a refused picture both end up in one text, so a single exit below
  // handles them.
  if (request->networkError || request->serverError) failure = log::printable(request->errorText);
  else if (!request->picture.ok) failure = "Xpromo picture refused: " + log::printable(request->picture.error);
  if (!failure.empty()) {
    log::info(failure);
    log::info("Xpromo LoadImage");
    co_return;
  }
  log::info("Xpromo LoadImage11");
  // The sprite covers the whole texture, its pivot at the centre.
  DecodedPicture& pic = request->picture;
  // The pixels are moved out of the request here; after this only the width and height may be read
  // from pic.
  newSprite = Texture2D::fromPixels(mcurrent_campaign->campaign_name, pic.width, pic.height, std::move(pic.rgba));
  if (Image* img = image.get()) {
    img->sprite = newSprite;
    fitPictureToParent(img->object(), pic.width, pic.height);
  }
  isInitiliezed = true;
}

// Starts the load again for a chosen campaign whose picture has not been applied; after a success
// it only logs.
void XPromotion::CallRoutine() {
  log::info("Xpromo LoadImage TestRou");
  if (mcurrent_campaign && !isInitiliezed) {
    startRoutine(afterinit());
    log::info("Xpromo buildPromo  TestRou ");
  }
}

void XPromotion::showPanel() {
  if (isInitiliezed) {
    cancross = false;
    if (SceneObject* p = PromoPanel.get()) p->setActive(true);
    startRoutine(startTimer());
  } else {
    // OnClickCross ignores calls while cancross is false, so it is set first to let the level
    // complete without a panel.
    cancross = true;
    OnClickCross();
  }
}

// The panel can be closed from 3 s and closes itself at 3 + 4 = 7 s. If the player closes it at 5
// s, cancross is false again, so the call at 7 s returns without completing the level twice.
Routine XPromotion::startTimer() {
  cancross = false;
  co_await waitSeconds(3.0f);
  cancross = true;
  co_await waitSeconds(4.0f);
  OnClickCross();
}

// The single way out for the close button, the timer and the case without a picture. Clearing
// cancross before completing the level makes further calls do nothing until it is set again.
void XPromotion::OnClickCross() {
  if (!cancross) return;
  if (SceneObject* p = PromoPanel.get()) p->setActive(false);
  cancross = false;
  if (LevelControl* level = LevelControl::current()) level->OnLevelComplete(1.0f);
}

// Opens the link only; the panel and its timer carry on, so the level still completes through
// OnClickCross.
void XPromotion::OnClickPanel() {
  if (!mcurrent_campaign) return;
  Device::openLink(mcurrent_campaign->store_url);
}

void XPromotion::describe(TypeBuilder<XPromotion>& t) {
  t.field("jsonstring", &XPromotion::jsonstring)
      .field("currentCompaing", &XPromotion::currentCompaing)
      .field("isInitiliezed", &XPromotion::isInitiliezed)
      .field("Btntext", &XPromotion::Btntext)
      .property("mcurrent_campaign", &XPromotion::currentCampaignJson)
      .field("myCampainList", &XPromotion::myCampainList)
      .field("PromoPanel", &XPromotion::PromoPanel)
      .field("newSprite", &XPromotion::newSprite)
      .field("image", &XPromotion::image)
      .field("cancross", &XPromotion::cancross)
      .op("InitlizeXpromo", &XPromotion::InitlizeXpromo)
      .op("CallRoutine", &XPromotion::CallRoutine)
      .op("showPanel", &XPromotion::showPanel)
      .op("OnClickCross", &XPromotion::OnClickCross)
      .op("OnClickPanel", &XPromotion::OnClickPanel);
}

}  // namespace bd
