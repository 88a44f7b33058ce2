// SPDX-License-Identifier: Apache-2.0
#include "menus/bus_selection.h"

#include "ads/ad_plugin.h"
#include "menus/selection_steps.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "progress/data_storage.h"

#include <algorithm>

namespace bd {

namespace {

constexpr int kUpgradeBonus = 10;    // percent added to every bar by an upgrade
// With frames of 1/60 s a bar covers about 0.083 of the remaining gap per frame, so it moves fast
// at first and slows as it nears its target.
constexpr float kBarRate = 5.0f;     // fraction of the way to its target a bar moves per second
constexpr int kTryForFreePlacement = -1;
const Color kOwnedTint{1, 1, 1, 1};                                   // (255, 255, 255, 255)
const Color kNotOwnedTint{90.0f / 255.0f, 90.0f / 255.0f, 90.0f / 255.0f, 1};  // (90, 90, 90, 255)

// Moves the fill by a share of the gap still open, not by a fixed amount. A bar at 0.20 with
// percent 70 and step 0.1 has a gap of 0.50 and goes to 0.25; a step of 1 lands exactly on the
// target. An unset bar is skipped.
void moveBar(const Ref<Image>& bar, int percent, float step) {
  Image* image = bar.get();
  if (!image) return;
  const float target = static_cast<float>(percent) / 100.0f;
  image->setFillAmount(image->fillAmount() + (target - image->fillAmount()) * step);
}

}  // namespace

void specification::describe(TypeBuilder<specification>& t) {
  t.field("speed", &specification::speed)
      .field("Power", &specification::Power)
      .field("ChargeCapacity", &specification::ChargeCapacity)
      .field("UpgradePrice", &specification::UpgradePrice);
}

// ---- figures of one bus -------------------------------------------------------------------------

bool BusSelection::owned(int bus) const { return DataStorage::VehicleStatus(bus) == 1; }
bool BusSelection::upgraded(int bus) const { return DataStorage::UpgradeStatus(bus) == 1; }

// Price may be shorter than the list of viewpoints, so the index is checked here and a bus without
// an entry costs 0. The lower bound has to be tested before the cast, since a negative index would
// turn into a huge unsigned one.
int BusSelection::priceOf(int bus) const {
  return bus >= 0 && bus < static_cast<int>(Price.size()) ? Price[static_cast<std::size_t>(bus)] : 0;
}

// A bus without an entry gets a default specification: its three figures and its upgrade price are
// all 0.
specification BusSelection::specOf(int bus) const {
  return bus >= 0 && bus < static_cast<int>(TrainSpec.size()) ? TrainSpec[static_cast<std::size_t>(bus)]
                                                             : specification{};
}

// ---- opening and refresh ------------------------------------------------------------------------

void BusSelection::onCreate() {
  // The stored number is taken as it is; BusChangeSetting brings it into range before the first
  // redraw uses it.
  bus_select = DataStorage::CurrentVehicle();
  // The number of viewpoints decides how many buses there are, so the other two lists are measured
  // against it.
  if (Price.size() < vehicalPos.size() || TrainSpec.size() < vehicalPos.size())
    log::warn("BusSelection: every bus needs a Price and a TrainSpec; the missing ones read 0");
}

void BusSelection::onFirstActive() { openingSteps(); }

void BusSelection::onDestroy() { m_tryVideo.end(); }

// The full redraw, run on opening and again after a purchase, an upgrade or a cash reward. Bus 0
// has to be marked as owned before BusChangeSetting, which reads the ownership to choose the
// controls. Because it also closes the upgrade dialog, every caller leaves the screen in its plain
// garage view.
void BusSelection::openingSteps() {
  refreshCash();
  DataStorage::VehicleStatus(0, 1);  // the first bus is always owned
  // Closing the upgrade dialog brings the garage's own free-cash control back with it.
  UpgradePanalButton(false);
  BusChangeSetting();
}

void BusSelection::refreshCash() {
  if (Text* t = Totalcash.get()) t->text = selection::cashText(DataStorage::Cash());
}

// Brings bus_select into range and then redraws everything that depends on it. Paging and direct
// selection both write the number unchecked and rely on this step.
void BusSelection::BusChangeSetting() {
  const int last = busCount() - 1;
  // Without viewpoints there is no valid index to wrap to, so the screen stays as it is.
  if (last < 0) return;
  // Paging wraps at both ends: with four buses, going on from 3 gives 4 and lands on 0, and going
  // back from 0 gives -1 and lands on 3. This is no modulo: 9 also becomes 0, not 1.
  if (bus_select > last) bus_select = 0;
  if (bus_select < 0) bus_select = last;

  // Affordability is shown whether or not the bus is owned.
  const bool affordable = DataStorage::Cash() >= priceOf(bus_select);
  if (SceneObject* buy = BuyB.get()) {
    selection::setInteractable(buy, affordable);
    // The animator is optional on the buy control; where there is one, it runs while the bus can
    // be paid for and stops with the button.
    if (Animator* a = buy->getBehaviour<Animator>()) a->setEnabled(affordable);
  }
  placeCamera();
  if (Text* t = TrainPrice.get()) t->text = selection::cashText(priceOf(bus_select));
  showOwned(owned(bus_select));
}

// Sets the controls for an owned or a not owned bus. Both branches set the buy button, the lock
// and the upgrade button, so paging from one kind of bus to the other leaves none of them over
// from the last one.
void BusSelection::showOwned(bool isOwned) {
  SceneObject* next = next_btn.get();
  selection::tint(selection::imageOf(next), isOwned ? kOwnedTint : kNotOwnedTint);
  selection::setInteractable(next, isOwned);
  selection::show(next_btn, isOwned);
  selection::show(TryForFreeBtn, !isOwned);
  if (isOwned) {
    selection::show(BuyButton, false);
    selection::show(LockImg, false);
    // An upgrade can be had once, so the offer goes away as soon as the status is stored.
    selection::show(UpgradeButton, !upgraded(bus_select));
  } else {
    selection::show(UpgradeButton, false);
    selection::show(LockImg, true);
    selection::show(BuyButton, true);
    // The frame around the price is switched on here; the owned branch does not touch it.
    if (Text* t = TrainPrice.get())
      if (SceneObject* frame = t->object().parent()) frame->setActive(true);
  }
}

// A jump with no blending. If the camera or the viewpoint is missing, the camera stays where it
// is.
void BusSelection::placeCamera() {
  Transform* cam = camera.get();
  Transform* view = selection::at(vehicalPos, bus_select).get();
  if (cam && view) cam->setPositionAndRotation(view->position(), view->rotation());
}

void BusSelection::onFrame() {
  // Read afresh each frame, so a bought upgrade makes the bars grow without any extra call: a
  // speed of 60 then aims at 70 percent.
  up = upgraded(bus_select) ? kUpgradeBonus : 0;
  const specification s = specOf(bus_select);
  // The cap matters for frames longer than 0.2 s: at 0.3 s the share would be 1.5 and the bar
  // would shoot past its target, while 1 puts it right on it.
  const float step = std::min(1.0f, kBarRate * Time::deltaTime());
  moveBar(speed, s.speed + up, step);
  moveBar(Power, s.Power + up, step);
  moveBar(chargeCap, s.ChargeCapacity + up, step);
  placeCamera();
}

// ---- paging -------------------------------------------------------------------------------------

void BusSelection::BusChange(int index) {
  // 0 pages forward and 1 pages back; any other value just redraws the current bus.
  if (index == 0) ++bus_select;
  if (index == 1) --bus_select;
  BusChangeSetting();
}

void BusSelection::BusSelect(int bus_number) {
  bus_select = bus_number;
  BusChangeSetting();
}

// ---- cash ---------------------------------------------------------------------------------------

void BusSelection::Buy() {
  const int price = priceOf(bus_select);
  const int cash = DataStorage::Cash();
  // Cash equal to the price is enough: 500 in hand buys a bus for 500 and leaves 0.
  if (cash < price) return;
  DataStorage::VehicleStatus(bus_select, 1);
  DataStorage::Cash(cash - price);
  refreshCash();
  // Now that the bus is stored as owned, the redraw swaps the buy controls for the next and
  // upgrade buttons.
  openingSteps();
}

void BusSelection::UpgradePanalButton(bool a) {
  if (a) {
    if (Text* t = UpgradeText.get())
      t->text = "Do You want to Upgrade this Car for " + std::to_string(specOf(bus_select).UpgradePrice) + "$";
    // An earlier attempt without enough cash may have left the cash box on show in this panel, so
    // opening puts both boxes back to the question.
    selection::show(upgradebox, true);
    selection::show(cashbox, false);
  }
  // The two free-cash controls get opposite values, so one call never shows both.
  selection::show(freecash1, !a);
  selection::show(freecash2, a);
  selection::show(UpgradePanal, a);
}

void BusSelection::Upgrade() {
  const int price = specOf(bus_select).UpgradePrice;
  const int cash = DataStorage::Cash();
  if (cash < price) {
    // The dialog stays open and its question gives way to the cash box; nothing has been stored or
    // paid at this point.
    selection::show(upgradebox, false);
    selection::show(cashbox, true);
    return;
  }
  DataStorage::UpgradeStatus(bus_select, 1);
  DataStorage::Cash(cash - price);
  refreshCash();
  selection::show(UpgradePanal, false);
  openingSteps();
}

void BusSelection::freecashclick() {
  // Asks for a video and subscribes nothing: the free-cash buttons pay by themselves.
  if (KestrelAdsManager* m = KestrelAdsManager::instance) m->showRewardedVideoAd();
}

// The redraw is needed beyond the cash label, because the new balance can make the bus on show
// affordable.
void BusSelection::AddRewardCash() {
  DataStorage::Cash(DataStorage::Cash() + selection::kFreeCash);
  openingSteps();
}

// ---- leaving ------------------------------------------------------------------------------------

void BusSelection::ControlsHandling(std::string name) {
  if (name == "Back") {
    selection::loadRelative(-1);
  } else if (name == "Next") {
    // The choice goes both into the current_vehicle member and through the store's setter, as
    // onCreate reads it back through CurrentVehicle().
    DataStorage::current_vehicle = bus_select;
    DataStorage::CurrentVehicle(bus_select);
    // The simple mode goes on to the difficulty and environment screen, the stairs mode past it.
    selection::loadRelative(DataStorage::CurrentMode() == 0 ? 1 : 2);
  } else if (name == "TryForFree") {
    video_request::pairForm(m_tryVideo, this, &BusSelection::OnAdClosed, &BusSelection::OnAdCompleted, [] {
      if (AdPlugin* ads = AdPlugin::Instance()) ads->ShowRewardedVideo(kTryForFreePlacement);
    });
  }
}

// Takes the same way out as the Next button, which checks no ownership. The bus is stored as the
// current one but its ownership status is not written, so the garage still treats it as not owned.
void BusSelection::TryForFree() { ControlsHandling("Next"); }

void BusSelection::OnAdCompleted(AdPlacement) {
  // The ticket decides: a completion it does not redeem leaves the player in the garage.
  if (m_tryVideo.redeem()) TryForFree();  // drives the bus on show without owning it
}

void BusSelection::OnAdClosed() { m_tryVideo.end(); }

void BusSelection::describe(TypeBuilder<BusSelection>& t) {
  t.field("bus_select", &BusSelection::bus_select)
      .field("camera", &BusSelection::camera)
      .field("vehicalPos", &BusSelection::vehicalPos)
      .field("Price", &BusSelection::Price)
      .field("TrainSpec", &BusSelection::TrainSpec)
      .field("next_btn", &BusSelection::next_btn)
      .field("BuyButton", &BusSelection::BuyButton)
      .field("BuyB", &BusSelection::BuyB)
      .field("TryForFreeBtn", &BusSelection::TryForFreeBtn)
      .field("LockImg", &BusSelection::LockImg)
      .field("UpgradeButton", &BusSelection::UpgradeButton)
      .field("TrainPrice", &BusSelection::TrainPrice)
      .field("Totalcash", &BusSelection::Totalcash)
      .field("speed", &BusSelection::speed)
      .field("Power", &BusSelection::Power)
      .field("chargeCap", &BusSelection::chargeCap)
      .field("UpgradePanal", &BusSelection::UpgradePanal)
      .field("upgradebox", &BusSelection::upgradebox)
      .field("cashbox", &BusSelection::cashbox)
      .field("UpgradeText", &BusSelection::UpgradeText)
      .field("freecash1", &BusSelection::freecash1)
      .field("freecash2", &BusSelection::freecash2)
      .property("up", &BusSelection::upValue)
      .op("BusChange", &BusSelection::BusChange)
      .op("BusSelect", &BusSelection::BusSelect)
      .op("BusChangeSetting", &BusSelection::BusChangeSetting)
      .op("Buy", &BusSelection::Buy)
      .op("UpgradePanalButton", &BusSelection::UpgradePanalButton)
      .op("Upgrade", &BusSelection::Upgrade)
      .op("ControlsHandling", &BusSelection::ControlsHandling)
      .op("TryForFree", &BusSelection::TryForFree)
      .op("OnAdCompleted", &BusSelection::OnAdCompleted)
      .op("OnAdClosed", &BusSelection::OnAdClosed)
      .op("freecashclick", &BusSelection::freecashclick)
      .op("AddRewardCash", &BusSelection::AddRewardCash);
}

}  // namespace bd
