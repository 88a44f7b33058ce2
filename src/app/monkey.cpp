// SPDX-License-Identifier: Apache-2.0
// The random-input soak (`monkey`) and the tap it plays with (`tap`). See monkey.h for the rules
// of a run; this file is the player's hand (the actions and their weights), the watch it keeps
// (scenes entered, the longest stay, resident memory) and the verdict.
#include "app/monkey.h"

#include "app/app_pause.h"

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/ui/ui.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

namespace bd {

namespace {

using Json = Driver::Json;
using Args = Driver::Args;
using Reply = Driver::Reply;
using ErrorKind = Driver::ErrorKind;
using Clock = std::chrono::steady_clock;

// The reference layout the UI is laid out in (and `tap` takes points of).
constexpr float kLayoutWidth = 1280.0f;
constexpr float kLayoutHeight = 720.0f;
// The finger `tap` uses: a touch, as on a phone (the mouse is pointer 0).
constexpr int kTapPointer = 1;
// Frames of the fixed 1/60 s step in a minute: stays are measured in frames, so a paused game
// (time scale 0) still counts.
constexpr double kFramesPerMinute = 60.0 * 60.0;
// How often resident memory is looked at, and how often the trace says so (real seconds).
constexpr double kSampleSeconds = 10.0;
constexpr double kNoteSeconds = 60.0;

// A generator of our own (splitmix64): the same seed gives the same choices on every build, which
// the standard library's distributions do not promise.
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  double between(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return between(0.0, 1.0) < p; }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

 private:
  std::uint64_t m_state;
};

// Numbers in driver lines: fixed decimals, so a trace reads the same on every run.
std::string number(double v, int decimals = 2) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0.0;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The centres of the controls a player can see and use, once each, back to front: the points a
// finger would go for. A control under another one still gets the tap where it lands on top.
std::vector<Vec2> controlsOnScreen() {
  std::vector<Vec2> points;
  std::set<const Selectable*> seen;
  for (const UiSystem::DrawItem& item : UiSystem::get().contentList()) {
    if (!item.graphic || !item.graphic->raycastTarget) continue;
    const Selectable* s = selectableOf(item.graphic);
    if (!s || !s->usable() || !seen.insert(s).second) continue;
    const Vec2 c = item.box.center();
    if (c.x < 0 || c.y < 0 || c.x > kLayoutWidth || c.y > kLayoutHeight) continue;  // off screen
    points.push_back(c);
  }
  return points;
}

// Scene entries as the runtime makes them: every activation of a scene, counted once, with
// whether a player's input (rather than a direct `scene` or `play` line) led there.
struct SceneWatch {
  struct Stay {
    int entries = 0;
    int byPlayer = 0;
    double longestMinutes = 0;  // of frames
  };
  std::map<std::string, Stay> scenes;
  std::string current;
  unsigned long long enteredAt = 0;  // frame
  unsigned long long activations = 0;
  bool jumping = false;  // the line being run is a direct scene change

  static SceneWatch& get() {
    static SceneWatch w;
    static const bool hooked = [] {
      SceneManager::get().addActivationHook([](Scene& s) { get().entered(s.name()); });
      return true;
    }();
    (void)hooked;
    return w;
  }
  void entered(const std::string& name) {
    settle();
    Stay& stay = scenes[name];
    ++stay.entries;
    if (!jumping) ++stay.byPlayer;
    current = name;
    enteredAt = Runtime::get().frameCount();
    ++activations;
  }
  double minutesHere() const { return static_cast<double>(Runtime::get().frameCount() - enteredAt) / kFramesPerMinute; }
  // Brings the current scene's longest stay up to date.
  void settle() {
    if (current.empty()) return;
    Stay& stay = scenes[current];
    stay.longestMinutes = std::max(stay.longestMinutes, minutesHere());
  }
};

struct Limits {
  std::uint64_t seed = 0;
  double minutes = 0;         // of real time
  long long actions = -1;     // at most this many actions (a reproducible length), -1: no limit
  double warmupMinutes = 10;  // memory is measured against the first sample after this
  double growthPercent = 5;
  double stuckMinutes = 15;   // of frames in one scene
  std::string trace;
};

// One run of the monkey over the driver's own commands.
class Monkey {
 public:
  Monkey(Driver& d, const Limits& limits) : m_driver(d), m_limits(limits), m_dice(limits.seed) {}

  Reply run();

 private:
  using Make = void (Monkey::*)();
  struct Action {
    const char* name;
    int weight;
    Make make;
  };
  static const Action kActions[];

  // The player's hand: each adds the lines of one action.
  void tapControl();
  void tapAnywhere();
  void key();
  void pad();
  void drive();
  void wait();
  void pause();
  void leaveAndComeBack();
  void network();
  void advertFill();
  void lowMemory();
  void changeScene();
  void playLevel();
  void autopilot();

  void line(std::string text) { m_lines.push_back(std::move(text)); }
  bool inGameplay() const { return SceneWatch::get().current == "GamePlay"; }
  void perform(const Action& action);
  bool runLine(const std::string& text);
  void watchMemory(bool force);
  void note(const std::string& text);
  Json summary() const;
  std::string verdict() const;
  double elapsedMinutes() const { return std::chrono::duration<double>(Clock::now() - m_start).count() / 60.0; }

  Driver& m_driver;
  Limits m_limits;
  Dice m_dice;
  std::vector<std::string> m_lines;  // of the action being made
  std::ofstream m_trace;
  Clock::time_point m_start = Clock::now();
  double m_lastSample = -1e9, m_lastNote = 0;  // real seconds since the start
  long long m_actions = 0, m_lineCount = 0, m_refused = 0, m_failedChecks = 0, m_quits = 0;
  std::map<std::string, long long> m_byAction;
  std::string m_fault;  // a command that stopped, or a stuck screen
  double m_warmMB = -1, m_endMB = 0, m_maxAfterWarmMB = 0, m_startMB = 0;
  bool m_cutByActions = false;
};

// Weights: mostly what a player does most (tapping the screen, driving, waiting), with the rarer
// events of a phone's life mixed in.
const Monkey::Action Monkey::kActions[] = {
    {"tap control", 40, &Monkey::tapControl},
    {"tap anywhere", 4, &Monkey::tapAnywhere},
    {"key", 9, &Monkey::key},
    {"pad", 4, &Monkey::pad},
    {"drive", 12, &Monkey::drive},
    {"wait", 9, &Monkey::wait},
    {"pause", 3, &Monkey::pause},
    {"leave the app", 3, &Monkey::leaveAndComeBack},
    {"network", 2, &Monkey::network},
    {"advert fill", 2, &Monkey::advertFill},
    {"low memory", 2, &Monkey::lowMemory},
    {"scene", 2, &Monkey::changeScene},
    {"play", 2, &Monkey::playLevel},
    {"autopilot", 2, &Monkey::autopilot},
};

void Monkey::tapControl() {
  const std::vector<Vec2> points = controlsOnScreen();
  if (points.empty()) return wait();  // nothing to press: a player waits for the screen
  const Vec2 p = points[static_cast<std::size_t>(m_dice.below(static_cast<int>(points.size())))];
  line("tap " + number(p.x, 1) + " " + number(p.y, 1));
}

void Monkey::tapAnywhere() {
  line("tap " + number(m_dice.between(0, kLayoutWidth), 1) + " " + number(m_dice.between(0, kLayoutHeight), 1));
}

void Monkey::key() {
  static const char* const kKeys[] = {"Tab", "Shift+Tab", "Return", "Escape", "UpArrow", "DownArrow", "LeftArrow",
                                      "RightArrow", "Space", "C", "P", "R", "Backspace"};
  line(std::string("key ") + m_dice.pick(kKeys));
}

void Monkey::pad() {
  static const char* const kButtons[] = {"A", "B", "X", "Y", "Start", "Back", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"};
  line(std::string("pad ") + m_dice.pick(kButtons));
}

void Monkey::drive() {
  const double gas = m_dice.chance(0.7) ? m_dice.between(0.3, 1.0) : 0.0;
  const double brake = m_dice.chance(0.2) ? m_dice.between(0.0, 1.0) : 0.0;
  const double steer = m_dice.chance(0.5) ? m_dice.between(-1.0, 1.0) : 0.0;
  const int handbrake = m_dice.chance(0.1) ? 1 : 0;
  line("drive gas=" + number(gas) + " brake=" + number(brake) + " steer=" + number(steer) +
       " handbrake=" + std::to_string(handbrake));
  line("wait " + number(m_dice.between(0.2, 4.0)));
}

void Monkey::wait() {
  // Now and then a long wait, so level clocks run out and adverts come and go.
  line("wait " + number(m_dice.chance(0.1) ? m_dice.between(20.0, 90.0) : m_dice.between(0.1, 3.0)));
}

void Monkey::pause() {
  line("key Escape");
  line("wait " + number(m_dice.between(0.2, 2.0)));
}

void Monkey::leaveAndComeBack() {
  line("device background");
  line("wait " + number(m_dice.between(0.1, 5.0)));
  line("device foreground");
}

void Monkey::network() { line(std::string("device network ") + (m_dice.chance(0.5) ? "on" : "off")); }

void Monkey::advertFill() { line(std::string("ads fill ") + (m_dice.chance(0.5) ? "on" : "off")); }

void Monkey::lowMemory() { line("device lowmemory"); }

// Behind a full-screen advert no game frame runs, so a scene cannot load: a player waits for
// the advert to close, and so does the monkey (a refused line would end a replay of the trace).
void Monkey::changeScene() {
  if (AppPause::get().behindAdvert()) return wait();
  const int count = static_cast<int>(SceneManager::get().buildList().size());
  line("scene " + std::to_string(m_dice.below(count)));
}

void Monkey::playLevel() {
  if (AppPause::get().behindAdvert()) return wait();
  // The gameplay scene's lists hold 15 levels and 9 buses; a number off them is refused, and
  // that is counted, not a fault.
  line("play " + std::to_string(m_dice.below(15)) + " " + std::to_string(m_dice.below(9)));
}

void Monkey::autopilot() {
  if (!inGameplay()) return wait();
  line("autopilot on");
  line("wait " + number(m_dice.between(2.0, 30.0)));
  line("autopilot off");
}

// Runs one line and judges the reply: refusals of what the game does not hold now are part of
// careless play; a command that stopped, or one the monkey got wrong, ends the run.
bool Monkey::runLine(const std::string& text) {
  if (m_trace) m_trace << text << std::endl;  // before it runs: a crash leaves it in the trace
  SceneWatch& watch = SceneWatch::get();
  const std::string command = text.substr(0, text.find(' '));
  watch.jumping = command == "scene" || command == "play";
  const Reply r = m_driver.execute(text, static_cast<int>(++m_lineCount));
  watch.jumping = false;
  switch (r.kind) {
    case Reply::Kind::Ok:
    case Reply::Kind::Quit: return true;
    case Reply::Kind::Fail: ++m_failedChecks; return true;
    case Reply::Kind::Error: break;
  }
  if (r.errorKind == ErrorKind::Missing || r.errorKind == ErrorKind::Range) {
    ++m_refused;
    return true;
  }
  m_fault = "'" + text + "': " + r.message() + " (" + Driver::kindName(r.errorKind) + ")";
  return false;
}

void Monkey::perform(const Action& action) {
  m_lines.clear();
  (this->*action.make)();
  ++m_actions;
  ++m_byAction[action.name];
  for (const std::string& l : m_lines)
    if (!runLine(l)) return;
  // A quit button ends the app; the player starts it again.
  if (Device::quitRequested()) {
    ++m_quits;
    Device::clearQuit();
    runLine("scene 0");
  }
  SceneWatch& watch = SceneWatch::get();
  if (m_fault.empty() && watch.minutesHere() > m_limits.stuckMinutes)
    m_fault = "stuck in " + watch.current + " for " + number(watch.minutesHere(), 1) + " minutes of frames";
}

void Monkey::watchMemory(bool force) {
  const double seconds = elapsedMinutes() * 60.0;
  if (!force && seconds - m_lastSample < kSampleSeconds) return;
  m_lastSample = seconds;
  const double mb = residentMB();
  m_endMB = mb;
  if (seconds / 60.0 >= m_limits.warmupMinutes) {
    if (m_warmMB < 0) m_warmMB = mb;
    m_maxAfterWarmMB = std::max(m_maxAfterWarmMB, mb);
  }
  if (force || seconds - m_lastNote >= kNoteSeconds) {
    m_lastNote = seconds;
    note(number(seconds / 60.0, 1) + " min: " + number(mb, 1) + " MB resident, " + std::to_string(m_actions) +
         " actions, " + number(static_cast<double>(Runtime::get().frameCount()) / kFramesPerMinute / 60.0, 2) +
         " h of frames, " + std::to_string(SceneWatch::get().scenes["GamePlay"].entries) + " level runs, in " +
         SceneWatch::get().current);
  }
}

void Monkey::note(const std::string& text) {
  if (m_trace) m_trace << "# " << text << std::endl;
}

Json Monkey::summary() const {
  Json scenes = Json::object();
  for (const auto& [name, stay] : SceneWatch::get().scenes)
    scenes[name] = {{"entries", stay.entries}, {"byPlayer", stay.byPlayer}, {"longestStayMinutes", stay.longestMinutes}};
  Json actions = Json::object();
  for (const auto& [name, n] : m_byAction) actions[name] = n;
  Json memory = {{"startMB", m_startMB}, {"endMB", m_endMB}};
  if (m_warmMB > 0) {
    memory["afterWarmupMB"] = m_warmMB;
    memory["maxAfterWarmupMB"] = m_maxAfterWarmMB;
    memory["growthPercent"] = (m_maxAfterWarmMB - m_warmMB) / m_warmMB * 100.0;
  }
  return {{"seed", m_limits.seed},
          {"actions", m_actions},
          {"lines", m_lineCount},
          {"minutes", elapsedMinutes()},
          {"gameFrames", Runtime::get().frameCount()},
          {"byAction", actions},
          {"scenes", scenes},
          {"refused", m_refused},
          {"failedChecks", m_failedChecks},
          {"quits", m_quits},
          {"memory", memory},
          // A trace that could not be written whole (a full disk) replays only its start.
          {"trace", m_limits.trace.empty() ? "none" : m_trace.good() ? m_limits.trace : "incomplete: " + m_limits.trace}};
}

std::string Monkey::verdict() const {
  if (!m_fault.empty()) return m_fault;
  if (m_warmMB > 0) {
    const double growth = (m_maxAfterWarmMB - m_warmMB) / m_warmMB * 100.0;
    if (growth > m_limits.growthPercent)
      return "resident memory grew by " + number(growth, 1) + " % after the warm-up (" + number(m_warmMB, 1) + " → " +
             number(m_maxAfterWarmMB, 1) + " MB)";
  }
  if (!m_cutByActions) {
    std::string never;
    for (const BuildEntry& e : SceneManager::get().buildList())
      if (!e.file.empty() && !SceneWatch::get().scenes.contains(e.name)) never += (never.empty() ? "" : ", ") + e.name;
    if (!never.empty()) return "never reached: " + never;
  }
  return {};
}

Reply Monkey::run() {
  if (!m_limits.trace.empty()) {
    m_trace.open(m_limits.trace, std::ios::trunc);
    if (!m_trace) return Reply::error(ErrorKind::Failed, "monkey: cannot write the trace " + Driver::excerpt(m_limits.trace));
    note("monkey " + std::to_string(m_limits.seed) + ": replay these lines from the same start");
  }
  SceneWatch& watch = SceneWatch::get();
  if (watch.current.empty()) watch.entered(SceneManager::get().activeScene()->name());
  m_startMB = residentMB();
  int total = 0;
  for (const Action& a : kActions) total += a.weight;
  while (m_fault.empty()) {
    if (m_limits.actions >= 0 && m_actions >= m_limits.actions) {
      m_cutByActions = true;
      break;
    }
    if (elapsedMinutes() >= m_limits.minutes) break;
    int roll = m_dice.below(total);
    const Action* chosen = &kActions[0];
    for (const Action& a : kActions) {
      if (roll < a.weight) {
        chosen = &a;
        break;
      }
      roll -= a.weight;
    }
    perform(*chosen);
    watchMemory(false);
  }
  watch.settle();
  watchMemory(true);
  // The bus's inputs go back to the player's own.
  runLine("drive gas=0 brake=0 steer=0 handbrake=0");
  const std::string why = verdict();
  if (!why.empty()) note("failed: " + why);
  Json body = summary();
  if (!why.empty()) return Reply::fail("a soak with no fault, stuck screen or memory growth", Json{{"why", why}, {"run", body}});
  return Reply::ok({{"monkey", body}});
}

bool parseLimits(const Args& a, Limits& out, std::string& error) {
  if (a.size() < 2) return false;
  const Json seed = Driver::literal(a[0]);
  const Json minutes = Driver::literal(a[1]);
  if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<long long>() >= 0)) {
    error = "SEED is a whole number from 0";
    return false;
  }
  if (!minutes.is_number() || !(minutes.get<double>() >= 0 && minutes.get<double>() <= 60.0 * 24 * 7)) {
    error = "MINUTES is from 0 to a week";
    return false;
  }
  out.seed = seed.get<std::uint64_t>();
  out.minutes = minutes.get<double>();
  for (std::size_t i = 2; i < a.size(); ++i) {
    const auto eq = a[i].find('=');
    if (eq == std::string::npos) return false;
    const std::string key = a[i].substr(0, eq), text = Driver::unquote(a[i].substr(eq + 1));
    if (key == "trace") {
      out.trace = text;
      continue;
    }
    const Json v = Driver::literal(text);
    if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1e9)) {
      error = Driver::excerpt(key) + " takes a number from 0";
      return false;
    }
    if (key == "actions") out.actions = static_cast<long long>(v.get<double>());
    else if (key == "warmup") out.warmupMinutes = v.get<double>();
    else if (key == "growth") out.growthPercent = v.get<double>();
    else if (key == "stuck") out.stuckMinutes = v.get<double>();
    else {
      error = "unknown setting '" + Driver::excerpt(key) + "'";
      return false;
    }
  }
  return true;
}

Reply tap(Driver& d, const Args& a) {
  if (a.size() != 2) return Reply::usage();
  const Json x = Driver::literal(a[0]), y = Driver::literal(a[1]);
  if (!x.is_number() || !y.is_number()) return Reply::usage("X Y are numbers");
  const Vec2 p{static_cast<float>(x.get<double>()), static_cast<float>(y.get<double>())};
  if (!(p.x >= 0 && p.x <= kLayoutWidth && p.y >= 0 && p.y <= kLayoutHeight))
    return Reply::error(ErrorKind::Range, "tap: X is from 0 to 1280 and Y from 0 to 720");
  // Down in one frame, up in the next, as a quick finger.
  UiSystem::get().pointerDown(kTapPointer, p);
  d.stepFrame();
  UiSystem::get().pointerUp(kTapPointer, p);
  d.stepFrame();
  return Reply::ok({{"tap", {p.x, p.y}}});
}

}  // namespace

void addMonkeyCommands(Driver& d) {
  d.addCommand({"tap", "tap X Y", "a finger down and up (one frame each) at a point of the 1280x720 layout",
                [&d](const Args& a, const std::string&) { return tap(d, a); }});
  d.addCommand({"monkey", "monkey SEED MINUTES [actions=N] [warmup=M] [growth=PCT] [stuck=M] [trace=FILE]",
                "the random-input soak: play carelessly for MINUTES of real time; fails on a stuck screen, a fault "
                "or memory growth",
                [&d](const Args& a, const std::string&) {
                  Limits limits;
                  std::string error;
                  if (!parseLimits(a, limits, error)) return Reply::usage(error);
                  return Monkey(d, limits).run();
                }});
}

}  // namespace bd
