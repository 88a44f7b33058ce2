#include "remote/xpromotion.h"

#include "progress/level_control.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/net/web_request.h"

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

void XPromotion::onCreate() {
  instance = this;
  object().keepAcrossLoads();
}

void XPromotion::onDestroy() {
  if (instance == this) instance = nullptr;
}

namespace {

// The campaign list as the JSON reader maps it: members to fields by exact name, absent members
// leave a field empty, members of another kind are skipped.
Xpromo_campaignsList parseCampaigns(const std::string& text) {
  Xpromo_campaignsList list;
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return list;
  auto arr = doc.find("xpromo_campaigns");
  if (arr == doc.end() || !arr->is_array()) return list;
  for (const Json& e : *arr) {
    Xpromo_campaigns c;
    if (e.is_object()) {
      auto str = [&e](const char* key) {
        auto it = e.find(key);
        return (it != e.end() && it->is_string()) ? it->get<std::string>() : std::string();
      };
      c.campaign_name = str("campaign_name");
      c.store_url = str("store_url");
      c.promoImage_url = str("promoImage_url");
      c.buttonText = str("buttonText");
    }
    list.xpromo_campaigns.push_back(std::move(c));
  }
  return list;
}

}  // namespace

void XPromotion::InitlizeXpromo() {
  if (currentCompaing.empty()) return;
  m_list = parseCampaigns(jsonstring);
  for (std::size_t i = 0; i < m_list.xpromo_campaigns.size(); ++i) {
    const Xpromo_campaigns& c = m_list.xpromo_campaigns[i];
    if (c.campaign_name != currentCompaing) continue;
    m_selected = static_cast<int>(i);
    if (Text* t = Btntext.get()) t->text = c.buttonText;
    startRoutine(afterinit());
    return;
  }
}

Routine XPromotion::afterinit() {
  co_await waitSeconds(3.0f);
  if (m_selected < 0) co_return;
  const Xpromo_campaigns& c = m_list.xpromo_campaigns[static_cast<std::size_t>(m_selected)];
  log::info("Xpromo LoadImage" + writeValue(c).dump());
  auto request = WebRequest::get(c.promoImage_url);
  co_await waitFor(request);
  if (request->networkError || request->serverError) {
    log::info(request->errorText);
    log::info("Xpromo LoadImage");
    co_return;
  }
  log::info("Xpromo LoadImage11");
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  if (!decodePicture(request->bytes, w, h, rgba)) {
    w = h = 2;  // not a picture: an empty texture, as a failed decode leaves it
    rgba.assign(16, 0);
  }
  newSprite = Texture2D::fromPixels(c.campaign_name, w, h, std::move(rgba));
  if (Image* img = image.get()) img->sprite = newSprite;
  isInitiliezed = true;
}

void XPromotion::CallRoutine() {
  log::info("Xpromo LoadImage TestRou");
  if (m_selected >= 0 && !isInitiliezed) {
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
    cancross = true;
    OnClickCross();
  }
}

Routine XPromotion::startTimer() {
  cancross = false;
  co_await waitSeconds(3.0f);
  cancross = true;
  co_await waitSeconds(4.0f);
  OnClickCross();
}

void XPromotion::OnClickCross() {
  if (!cancross) return;
  if (SceneObject* p = PromoPanel.get()) p->setActive(false);
  cancross = false;
  if (LevelControl* level = LevelControl::current()) level->OnLevelComplete(1.0f);
}

void XPromotion::OnClickPanel() {
  if (m_selected < 0) return;
  Device::openLink(m_list.xpromo_campaigns[static_cast<std::size_t>(m_selected)].store_url);
}

void XPromotion::describe(TypeBuilder<XPromotion>& t) {
  t.field("jsonstring", &XPromotion::jsonstring)
      .field("currentCompaing", &XPromotion::currentCompaing)
      .field("isInitiliezed", &XPromotion::isInitiliezed)
      .field("Btntext", &XPromotion::Btntext)
      .field("PromoPanel", &XPromotion::PromoPanel)
      .field("image", &XPromotion::image)
      .field("cancross", &XPromotion::cancross)
      .op("InitlizeXpromo", &XPromotion::InitlizeXpromo)
      .op("CallRoutine", &XPromotion::CallRoutine)
      .op("showPanel", &XPromotion::showPanel)
      .op("OnClickCross", &XPromotion::OnClickCross)
      .op("OnClickPanel", &XPromotion::OnClickPanel);
}

}  // namespace bd
