// SPDX-License-Identifier: Apache-2.0
// The driver's commands that reach into the game: starting a level, the bus's inputs and place,
// the autopilot (and the demo), and the simulated advert networks.
#include "app/app.h"

#include "level/main_script.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/core/scene.h"
#include "platform/vehicle/autopilot/autopilot.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/progress.h"

#include <cmath>
#include <limits>

namespace bd {

namespace {

using Json = Driver::Json;
using Args = Driver::Args;
using Reply = Driver::Reply;
using ErrorKind = Driver::ErrorKind;

// A number of the driver's script as a float; false when it is not a number or beyond a float.
bool asFloat(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  // Written as a negated `<=` so that NaN, which fails every comparison, is refused along with the
  // infinities. The check has to come before the cast, because converting a double beyond float's
  // range is undefined: 1e39 is turned away here, as the largest float is about 3.4e38.
  if (!(std::abs(v) <= std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(v);
  return true;
}

// A whole number from `min` up (the top bound comes from the scene's lists).
bool asIndex(const Json& j, int min, int& out) {
  // Goes by how the number is stored, so 3 passes while 3.0 is refused although it is whole.
  if (!j.is_number_integer()) return false;
  // The range is tested on a double because reading straight into an int could wrap: 3000000000 is
  // refused here instead of coming out negative.
  const double v = j.get<double>();
  if (!(v >= min && v <= std::numeric_limits<int>::max())) return false;
  out = j.get<int>();
  return true;
}

// VEHICLE may be left out; `vehicle` then stays -1, which `playLevel` accepts where a typed -1 is
// refused by `asIndex`. The reply therefore gives the bus from `DataStorage`, not the argument.
Reply play(Driver& d, const Args& a) {
  if (a.empty() || a.size() > 2) return Reply::usage();
  int level = 0, vehicle = -1;
  if (!asIndex(Driver::literal(a[0]), 0, level)) return Reply::usage("LEVEL is a level index");
  if (a.size() == 2 && !asIndex(Driver::literal(a[1]), 0, vehicle)) return Reply::usage("VEHICLE is a bus number");
  // `playLevel` runs frames through `stepFrame` until the load has happened, so the scene named in
  // the reply below is the one active afterwards. An empty string means the level started.
  if (std::string off = playLevel(level, vehicle, d.stepFrame); !off.empty())
    return Reply::error(ErrorKind::Range, "play: " + off);
  return Reply::ok({{"play", level}, {"vehicle", DataStorage::current_vehicle},
                    {"scene", SceneManager::get().activeScene()->name()}});
}

// Changes only the inputs it is given, starting from the override in force: `drive gas=1` followed
// by `drive steer=0.5` holds both.
Reply drive(const Args& a) {
  DriveInput in = VehicleController::inputOverride().value_or(DriveInput{});
  for (const std::string& kv : a) {
    const auto eq = kv.find('=');
    if (eq == std::string::npos) return Reply::usage();
    const std::string key = kv.substr(0, eq);
    float x = 0;
    if (!asFloat(Driver::literal(kv.substr(eq + 1)), x)) return Reply::usage(Driver::excerpt(key) + " takes a number");
    if (key == "gas") in.gas = x;
    else if (key == "brake") in.brake = x;
    else if (key == "steer") in.steer = x;
    else if (key == "handbrake") in.handbrake = x;
    else return Reply::usage("unknown input '" + Driver::excerpt(key) + "'");
  }
  // Reached only once every argument has been read, so a mistake in a later one leaves the earlier
  // inputs unapplied.
  VehicleController::setInputOverride(in);
  return Reply::ok({{"drive", {{"gas", in.gas}, {"brake", in.brake}, {"steer", in.steer}, {"handbrake", in.handbrake}}}});
}

Reply place(const Args& a) {
  // This check also keeps the loop below within the four elements of `v`.
  if (a.size() != 3 && a.size() != 4) return Reply::usage();
  float v[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!asFloat(Driver::literal(a[i]), v[i])) return Reply::usage("X Y Z [YAW] are numbers");
  VehicleController* vc = playerVehicle();
  if (!vc) return Reply::error(ErrorKind::Missing, "place: no bus in the loaded scenes");
  // Without YAW the bus keeps its present heading; the 0 in `v[3]` is not used.
  const float yaw = a.size() == 3 ? vc->transform().eulerAngles().y : v[3];
  vc->place({v[0], v[1], v[2]}, yaw);
  return Reply::ok({{"place", {v[0], v[1], v[2]}}, {"yaw", yaw}});
}

Reply autopilot(Driver& d, const Args& a) {
  if (a.size() != 1) return Reply::usage();
  if (a[0] == "on") {
    VehicleController::setInputOverride(std::nullopt);  // the autopilot's inputs replace `drive`
    Autopilot::get().engage();
    return Reply::ok({{"autopilot", true}});
  }
  if (a[0] == "off") {
    // Leaves the input override alone: inputs held before `on` were dropped there and do not come
    // back.
    Autopilot::get().disengage();
    return Reply::ok({{"autopilot", false}});
  }
  if (a[0] == "demo") return runDemo(d);
  return Reply::usage();
}

Reply ads(const Args& a) {
  if (a.size() != 2) return Reply::usage();
  // Read once for `latency` and `clock`; `fill` and `order` use the raw text. A word or value that
  // fits no branch falls through to the usage reply.
  const Json number = Driver::literal(a[1]);
  if (a[0] == "fill" && (a[1] == "on" || a[1] == "off")) {
    AdNetworkSettings::setFill(a[1] == "on");
    return Reply::ok({{"ads", "fill"}, {"value", a[1] == "on"}});
  }
  if (RewardEventOrder order{}; a[0] == "order" && AdNetworkSettings::parseRewardOrder(a[1], order)) {
    AdNetworkSettings::setRewardOrder(order);
    return Reply::ok({{"ads", "order"}, {"value", a[1]}});
  }
  if (a[0] == "latency" && number.is_number()) {
    AdNetworkSettings::setLatency(number.get<double>());
    return Reply::ok({{"ads", "latency"}, {"value", number}});
  }
  if (a[0] == "clock" && number.is_number()) {
    // Moves the advert networks' clock on by this many seconds (the app-open advert's life).
    constexpr double kCentury = 100.0 * 365 * 24 * 3600;
    // Bounds the value in both directions, so -60 passes, and refuses NaN. It also keeps the cast
    // below within the range of long long.
    if (!(std::abs(number.get<double>()) <= kCentury)) return Reply::error(ErrorKind::Range, "ads clock: S is within a century");
    // The cast drops the fraction: 90.7 advances the clock by 90 seconds, while the reply repeats
    // 90.7.
    AdClock::advance(std::chrono::seconds(static_cast<long long>(number.get<double>())));
    return Reply::ok({{"ads", "clock"}, {"advanced", number}});
  }
  return Reply::usage();
}

}  // namespace

// Looks the bus up afresh on each call, since a scene load can replace it. Null when there is no
// `MainScript`, when its `Player` is unset or when that object has no `VehicleController`, so
// callers must check.
VehicleController* playerVehicle() {
  MainScript* ms = MainScript::Instance();
  SceneObject* bus = ms ? ms->Player.get() : nullptr;
  return bus ? bus->getBehaviour<VehicleController>() : nullptr;
}

// The `play` and `autopilot` handlers keep a reference to `d`, so the driver must outlive its
// registered commands.
void addGameCommands(Driver& d) {
  d.addCommand({"play", "play LEVEL [VEHICLE]", "start a level directly in the gameplay scene",
                [&d](const Args& a, const std::string&) { return play(d, a); }});
  d.addCommand({"drive", "drive gas=G brake=B steer=S handbrake=H", "hold driving inputs until changed",
                [](const Args& a, const std::string&) { return drive(a); }});
  d.addCommand({"place", "place X Y Z [YAW]", "move the bus there and stop it",
                [](const Args& a, const std::string&) { return place(a); }});
  d.addCommand({"autopilot", "autopilot on|off|demo",
                "let the autopilot drive the level's route through the bus's own inputs (demo: the headless demo)",
                [&d](const Args& a, const std::string&) { return autopilot(d, a); }});
  d.addCommand({"ads", "ads fill on|off | order reward-close|close-reward|close-only | latency S | clock S",
                "steer the simulated advert networks", [](const Args& a, const std::string&) { return ads(a); }});
  addGameStateKeys(d);
}

}  // namespace bd
