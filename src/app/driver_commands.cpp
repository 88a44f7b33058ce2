// SPDX-License-Identifier: Apache-2.0
// The driver's own commands: time, scenes, buttons, operations, values, the settings store,
// device facts, the state and the log. The app adds the game's commands (play, drive, ...).
#include "app/app_pause.h"
#include "app/driver.h"
#include "app/driver_press.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"

#include <cmath>
#include <filesystem>
#include <limits>

namespace bd {

using Json = Driver::Json;
using Args = Driver::Args;
using Reply = Driver::Reply;
using ErrorKind = Driver::ErrorKind;

namespace {

// Frames a `scene` command waits for its load to be done (10 s at 60 frames a second).
constexpr int kSceneLoadFrames = 600;

// Puts the tokens from `from` on back together with one blank between them, so a value of several
// bare words needs no quotes. Runs of blanks between words shrink to one; a `from` past the end
// gives an empty string.
std::string joined(const Args& a, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < a.size(); ++i) out += (i > from ? " " : "") + a[i];
  return out;
}

std::string typeName(SettingsStore::Type t) {
  switch (t) {
    case SettingsStore::Type::Int: return "int";
    case SettingsStore::Type::Float: return "float";
    case SettingsStore::Type::String: return "string";
    default: return "none";
  }
}

// Asks for the key's type first and reads with the matching getter, so the JSON value keeps that
// type. Any other type reads as null, which `expect pref KEY == null` can test for.
Json prefValue(const std::string& key) {
  SettingsStore& s = SettingsStore::instance();
  switch (s.typeOf(key)) {
    case SettingsStore::Type::Int: return s.getInt(key);
    case SettingsStore::Type::Float: return s.getFloat(key);
    case SettingsStore::Type::String: return s.getString(key);
    default: return nullptr;
  }
}

Reply rangeError(const std::string& what) { return Reply::error(ErrorKind::Range, what); }

// Runs `count` frames.
void step(Driver& d, long long count) {
  // Needs stepFrame to be set: calling an empty std::function throws, and `execute` turns that
  // into a Failed reply. A count of 0 runs no frame.
  for (long long i = 0; i < count; ++i) d.stepFrame();
}

}  // namespace

// Each command is one function; addCoreCommands lists them with their usage.
struct DriverCore {
  static Reply frames(Driver& d, const Args& a, const std::string&) {
    if (a.size() != 1) return Reply::usage();
    const Json n = Driver::literal(a[0]);
    if (!n.is_number()) return Reply::usage("N is a number of frames");
    // A JSON float is refused even when it is whole: `frames 3.0` is a Range error, while `frames
    // abc` is a usage error. The bounds are compared as doubles before the conversion below, so a
    // huge unsigned number cannot wrap into the range.
    if (!n.is_number_integer() || !(n.get<double>() >= 0 && n.get<double>() <= Driver::kMaxFrames))
      return rangeError("frames: N is a whole number from 0 to " + std::to_string(Driver::kMaxFrames));
    const long long count = n.get<long long>();
    step(d, count);
    return Reply::ok({{"frames", count}});
  }

  static Reply wait(Driver& d, const Args& a, const std::string&) {
    if (a.size() != 1) return Reply::usage();
    const Json s = Driver::literal(a[0]);
    if (!s.is_number()) return Reply::usage("SECONDS is a number");
    // Rounds up to whole frames, so `wait 0.51` at 1/60 s runs 31. The reply gives both the
    // seconds asked for and the frames run.
    const long long count = Driver::framesFor(s.get<double>());
    if (count < 0) return rangeError("wait: SECONDS is from 0 to " + std::to_string(Driver::kMaxFrames / 60) +
                                     " (at most " + std::to_string(Driver::kMaxFrames) + " frames)");
    step(d, count);
    return Reply::ok({{"wait", s}, {"frames", count}});
  }

  // until EXPR [OP VALUE] within SECONDS
  static Reply until(Driver& d, const Args&, const std::string& rest) {
    const auto tokens = Driver::split(rest);
    std::size_t w = 0;
    while (w < tokens.size() && tokens[w] != "within") ++w;
    // `w` is the index of "within": 1 for `EXPR within S`, 3 for `EXPR OP VALUE within S`, with
    // exactly one token after it. When the word is absent, `w` equals the token count and the
    // second test fails. VALUE is a single token here, so text with blanks needs quotes, unlike in
    // `expect`.
    if ((w != 1 && w != 3) || w + 2 != tokens.size()) return Reply::usage();
    const Json seconds = Driver::literal(tokens[w + 1]);
    if (!seconds.is_number()) return Reply::usage("SECONDS is a number");
    const long long maxFrames = Driver::framesFor(seconds.get<double>());
    if (maxFrames < 0) return rangeError("until: SECONDS is from 0 to " + std::to_string(Driver::kMaxFrames / 60));
    const std::string op = w == 3 ? tokens[1] : "";
    const Json expected = w == 3 ? Driver::literal(tokens[2]) : Json(true);
    const float frameTime = Runtime::get().fixedFrameTime();
    Json actual;
    // The condition is tested before the first step, so one that already holds replies with 0
    // frames. It is tested again after each step, the last included: a limit of 3 frames means 3
    // steps and 4 tests.
    for (long long f = 0;; ++f) {
      Driver::ExprError error;
      if (d.evaluate(tokens[0], actual, error)) {
        bool known = true;
        // Without an operator a boolean has to be true, and any other value has to be non-null, so
        // 0 and an empty string both hold.
        const bool holds = op.empty() ? (actual.is_boolean() ? actual.get<bool>() : !actual.is_null())
                                      : Driver::compare(actual, op, expected, known);
        // Only `compare` knows the operators, so a wrong one shows up at the first frame where the
        // expression can be read. It must be checked before `holds`, which is false in that case
        // and would keep the loop waiting.
        if (!known) return Reply::error(ErrorKind::Usage, "unknown operator '" + Driver::excerpt(op) + "'");
        if (holds) return Reply::ok({{"until", tokens[0]}, {"frames", f}, {"seconds", f * frameTime}, {"value", actual}});
      } else if (f == 0 && error.kind != ErrorKind::Missing) {
        // What names nothing the game knows will not appear by waiting.
        return Reply::error(error.kind, error.message);
      }
      if (f >= maxFrames) break;
      d.stepFrame();
    }
    // `evaluate` leaves `actual` alone when it fails, so this is the last value read, or null if
    // the expression could not be read in any frame.
    return Reply::fail(op.empty() ? Json(tokens[0] + " holds") : Json(op + " " + Driver::dump(expected)), actual);
  }

  static Reply scene(Driver& d, const Args& a, const std::string&) {
    if (a.size() != 1) return Reply::usage();
    SceneManager& sm = SceneManager::get();
    // A scene file that is not on the build list (test tracks): loaded at once, under its file name.
    const std::string arg = Driver::unquote(a[0]);
    std::error_code ec;
    // The error_code overload keeps the file test from throwing. A name ending in ".json" that is
    // no regular file falls through to the build list lookup below.
    if (arg.size() > 5 && arg.ends_with(".json") && std::filesystem::is_regular_file(arg, ec)) {
      std::string error;
      // The scene is named after the file without folder and extension: "tracks/loop.json" becomes
      // "loop". This branch steps no frame itself.
      const bool loaded = sm.loadFile(arg, std::filesystem::path(arg).stem().string(), -1, &error);
      Json body = {{"scene", sm.activeScene()->name()}, {"file", arg}, {"loaded", loaded}};
      // A load that fails is still an Ok reply, so the run goes on; a script sees the outcome in
      // "loaded" and "error".
      if (!loaded) body["error"] = error;
      return Reply::ok(body);
    }
    const Json v = Driver::literal(a[0]);
    // A bare whole number is an index on the build list, anything else a name. Quotes make the
    // difference: 3 is an index, "3" a name.
    const BuildEntry* e = v.is_number_integer() ? sm.entry(v.get<int>()) : sm.entry(arg);
    if (!e) return Reply::error(ErrorKind::Unknown, "unknown scene '" + Driver::excerpt(a[0]) + "'");
    sm.loadScene(e->index);
    // One frame for the requested load to take effect before the active scene is first looked at.
    d.stepFrame();
    // A scene of the game may ask for a load of its own in the same frame (the start-up scene going
    // on to the main menu), which takes the place of this one: ask again until it is done, a
    // bounded number of frames.
    for (int f = 0; f < kSceneLoadFrames && sm.activeScene()->name() != e->name && sm.lastError().empty(); ++f) {
      // Asks again only when no load is pending, so a load that the game has just requested can
      // finish first.
      if (!sm.loadPending()) sm.loadScene(e->index);
      d.stepFrame();
    }
    // The name alone is not enough: an error reported by the scene manager also counts as not
    // loaded. If "error" is empty, the frame limit ran out before the scene became active.
    const bool loaded = sm.activeScene()->name() == e->name && sm.lastError().empty();
    Json body = {{"scene", e->name}, {"index", e->index}, {"loaded", loaded}};
    if (!loaded) body["error"] = sm.lastError();
    return Reply::ok(body);
  }

  static Reply press(Driver&, const Args& a, const std::string&) {
    // Exactly one token, so a label with blanks has to be in quotes, which `unquote` removes
    // below.
    if (a.size() != 1) return Reply::usage();
    return pressButton(Driver::unquote(a[0]));
  }

  // Resolves the target in steps: optional object, type, operation, then the instance to run on.
  // "Car/Body:Engine.start 2" means the operation `start` with one argument, on the Engine of the
  // object Car/Body. Each step has its own error, so the reply tells which part of the target did
  // not fit.
  static Reply call(Driver&, const Args& a, const std::string&) {
    if (a.empty()) return Reply::usage();
    std::string target = Driver::unquote(a[0]);
    SceneObject* object = nullptr;
    // The first colon ends the path, so an object whose path holds a colon cannot be named here.
    if (const auto colon = target.find(':'); colon != std::string::npos) {
      const std::string path = target.substr(0, colon);
      object = findObject(path);
      if (!object) return Reply::error(ErrorKind::Missing, "no object '" + Driver::excerpt(path) + "'");
      target = target.substr(colon + 1);
    }
    // The last dot separates the operation, so earlier dots stay in the type name.
    const auto dot = target.rfind('.');
    if (dot == std::string::npos) return Reply::usage();
    const std::string typeName = target.substr(0, dot), opName = target.substr(dot + 1);
    const TypeInfo* type = Registry::get().find(typeName);
    if (!type) return Reply::error(ErrorKind::Unknown, "unknown type '" + Driver::excerpt(typeName) + "'");
    std::vector<Json> args;
    for (std::size_t i = 1; i < a.size(); ++i) args.push_back(Driver::literal(a[i]));
    // The lookup includes the number of arguments, so operations of one name can differ in how
    // many they take.
    const OpInfo* op = type->findOp(opName, static_cast<int>(args.size()));
    if (!op) {
      // A second lookup by name alone tells a wrong number of arguments from a name the type does
      // not have.
      if (const OpInfo* any = type->findOp(opName))
        return Reply::error(ErrorKind::Usage, typeName + "." + opName + " takes " + std::to_string(any->arity) + " argument(s)");
      return Reply::error(ErrorKind::Unknown, "unknown operation '" + Driver::excerpt(opName) + "' of " + typeName);
    }
    void* self = nullptr;
    // A static operation runs with a null `self`, even when a PATH was given; that object must
    // still exist, as checked above.
    if (!op->isStatic) {
      // For a SceneObject operation the object itself is the instance, not a behaviour on it.
      // There is no default object to fall back on, so PATH is required.
      if (typeName == "SceneObject") {
        if (!object) return Reply::error(ErrorKind::Usage, "SceneObject operations need PATH:SceneObject.Operation");
        self = object;
      } else {
        // With a PATH the behaviour has to be on that object; there is no fallback to one
        // elsewhere in the scenes.
        Behaviour* b = object ? object->getBehaviour(*type) : findBehaviourOfType(*type, true);
        if (!b)
          return Reply::error(ErrorKind::Missing, object ? "object has no " + typeName : "no live " + typeName + " in the loaded scenes");
        // `call` takes a void pointer, which carries no type. The conversion has to come from the
        // type itself; a Behaviour pointer passed as it is could have the wrong address.
        self = type->fromBehaviour(b);
      }
    }
    CallResult r = op->call(self, args);
    if (!r.ok) return Reply::error(ErrorKind::Usage, typeName + "." + opName + ": " + r.error);
    return Reply::ok({{"call", typeName + "." + opName}, {"result", r.value}});
  }

  static Reply get(Driver& d, const Args& a, const std::string&) {
    // Tested before the general form, because `pref KEY` is two tokens and not an expression that
    // `evaluate` reads.
    if (a.size() == 2 && a[0] == "pref")
      return Reply::ok({{"pref", Driver::unquote(a[1])}, {"value", prefValue(Driver::unquote(a[1]))}});
    if (a.size() != 1) return Reply::usage();
    Json v;
    Driver::ExprError error;
    if (!d.evaluate(a[0], v, error)) return Reply::error(error.kind, error.message);
    return Reply::ok({{"get", Driver::excerpt(Driver::unquote(a[0]))}, {"value", v}});
  }

  static Reply set(Driver& d, const Args& a, const std::string&) {
    if (a.size() != 2) return Reply::usage();
    Driver::ExprError error;
    if (!d.assign(a[0], Driver::literal(a[1]), error)) return Reply::error(error.kind, error.message);
    // Repeats the value from the script and does not read the field back; a following `get` shows
    // what the field holds.
    return Reply::ok({{"set", Driver::excerpt(Driver::unquote(a[0]))}, {"value", Driver::literal(a[1])}});
  }

  static Reply expect(Driver& d, const Args& a, const std::string&) {
    if (a.size() < 3) return Reply::usage();
    Json actual;
    std::size_t opAt = 1;
    // The pref form has one token more, which moves the operator from index 1 to 2. With just
    // three tokens, "pref" is read as an ordinary expression.
    if (a[0] == "pref" && a.size() >= 4) {
      actual = prefValue(Driver::unquote(a[1]));
      opAt = 2;
    } else if (Driver::ExprError error; !d.evaluate(a[0], actual, error)) {
      return Reply::error(error.kind, error.message);
    }
    const std::string& op = a[opAt];
    // All tokens after the operator form the value, so `expect scene == Main Menu` compares with
    // "Main Menu". Text that parses as JSON becomes that JSON value: 3 is a number and does not
    // equal the string "3", which needs quotes in the script.
    const Json expected = Driver::literal(joined(a, opAt + 1));
    bool known = true;
    const bool ok = Driver::compare(actual, op, expected, known);
    // Must come before the test of `ok`, which is false for an unknown operator as well: a mistake
    // in the script ends with exit code 2, not as a failed expectation with 1.
    if (!known) return Reply::error(ErrorKind::Usage, "unknown operator '" + Driver::excerpt(op) + "' (== != < <= > >= contains)");
    if (!ok) return Reply::fail(op + " " + Driver::dump(expected), actual);
    return Reply::ok({{"expect", Driver::excerpt(a[0])}, {"ok", true}, {"value", actual}});
  }

  static Reply expectLog(Driver&, const Args&, const std::string& rest) {
    // Takes the raw rest of the line, so the text needs no quotes and keeps its inner blanks as
    // written.
    const std::string text = Driver::unquote(rest);
    // Empty text, also when written as a pair of quotes, is refused: it is contained in any line
    // and would test nothing.
    if (text.empty()) return Reply::usage();
    if (!log::contains(text)) return Reply::fail("a log line containing " + Driver::dump(Json(text)), "no such line");
    return Reply::ok({{"expect-log", Driver::excerpt(text)}, {"ok", true}});
  }

  static Reply pref(Driver&, const Args& a, const std::string&) {
    SettingsStore& s = SettingsStore::instance();
    if (a.size() == 2 && a[0] == "del") {
      s.deleteKey(Driver::unquote(a[1]));
      // The reply is the same whether or not the key was there before.
      return Reply::ok({{"pref", Driver::unquote(a[1])}, {"deleted", true}});
    }
    if (a.size() == 2 && a[0] == "get") return Reply::ok({{"pref", Driver::unquote(a[1])}, {"value", prefValue(Driver::unquote(a[1]))}});
    if (a.size() < 4 || a[0] != "set") return Reply::usage();
    const std::string key = Driver::unquote(a[1]);
    const std::string& kind = a[2];
    const std::string valueText = joined(a, 3);
    const Json v = Driver::literal(valueText);
    // A value that does not fit its kind, such as `int 3.0` or `float abc`, matches no branch and
    // ends in the usage reply.
    if (kind == "int" && v.is_number_integer()) {
      // A double holds every 32-bit int exactly, so the bounds are exact, and the check comes
      // before get<int>, which would narrow a larger number without an error.
      const double x = v.get<double>();
      if (!(x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max()))
        return rangeError("pref set: an int is from " + std::to_string(std::numeric_limits<int>::min()) + " to " +
                          std::to_string(std::numeric_limits<int>::max()));
      s.setInt(key, v.get<int>());
    } else if (kind == "float" && v.is_number()) {
      const double x = v.get<double>();
      // Converting a double beyond the float range is undefined, so the check has to come before
      // the cast.
      if (!(std::abs(x) <= std::numeric_limits<float>::max())) return rangeError("pref set: the value is beyond a float's range");
      s.setFloat(key, static_cast<float>(x));
    } else if (kind == "string") {
      // Only a JSON string loses its quotes. Other text is stored as written, so `string 42`
      // stores the text "42" and `string true` the text "true".
      s.setString(key, v.is_string() ? v.get<std::string>() : valueText);
    } else {
      return Reply::usage();
    }
    // Type and value are read back from the store, so the reply shows what it now holds rather
    // than what the script asked for.
    return Reply::ok({{"pref", key}, {"type", typeName(s.typeOf(key))}, {"value", prefValue(key)}});
  }

  // Each branch tests the number of arguments as well as the word, so `device memory` without a
  // number or `device network maybe` falls through to the usage reply at the end.
  static Reply device(Driver&, const Args& a, const std::string&) {
    const std::string what = a.empty() ? "" : a[0];
    if (a.size() == 2 && what == "network" && (a[1] == "on" || a[1] == "off")) {
      Device::overrideNetwork(a[1] == "on");
      return Reply::ok({{"device", "network"}, {"value", a[1] == "on"}});
    }
    if (a.size() == 2 && what == "memory" && Driver::literal(a[1]).is_number_integer()) {
      const double mb = Driver::literal(a[1]).get<double>();
      if (!(mb >= std::numeric_limits<int>::min() && mb <= std::numeric_limits<int>::max()))
        return rangeError("device memory: MB is beyond an int's range");
      Device::overrideMemoryMB(static_cast<int>(mb));
      return Reply::ok({{"device", "memory"}, {"value", Driver::literal(a[1])}});
    }
    if (a.size() == 2 && what == "date") {
      if (!Device::overrideDate(Driver::unquote(a[1]))) return Reply::usage("a date is YYYY-MM-DD");
      return Reply::ok({{"device", "date"}, {"value", Driver::unquote(a[1])}});
    }
    if (a.size() == 1 && what == "lowmemory") {
      Device::raiseLowMemory();
      return Reply::ok({{"device", "lowmemory"}});
    }
    if (a.size() == 1 && (what == "background" || what == "foreground")) {
      AppPause::get().setInBackground(what == "background");
      return Reply::ok({{"device", what}});
    }
    return Reply::usage();
  }

  static Reply state(Driver& d, const Args&, const std::string&) { return Reply::ok({{"state", d.state()}}); }

  static Reply logLines(Driver& d, const Args&, const std::string&) {
    auto lines = log::linesSince(d.m_logMark);
    // The mark counts the lines already handed out. It moves by the number returned, so a second
    // `log` right after the first gives an empty list unless new lines came in.
    d.m_logMark += lines.size();
    return Reply::ok({{"log", lines}});
  }

  static Reply help(Driver& d, const Args&, const std::string&) { return Reply::ok({{"commands", d.help()}}); }

  static Reply quit(Driver&, const Args&, const std::string&) { return Reply::quit(); }
};

// The constructor runs this, so commands the app adds come later and can replace one of these by
// using its name. The order of the calls is the order in `help`.
void Driver::addCoreCommands() {
  using Fn = Reply (*)(Driver&, const Args&, const std::string&);
  const auto add = [this](const char* name, const char* usage, const char* effect, Fn fn) {
    // Each handler keeps the address of this Driver, so the object has to stay where it was
    // constructed for as long as its commands can run; a copy's handlers would act on the
    // original.
    addCommand({name, usage, effect, [this, fn](const Args& a, const std::string& rest) { return fn(*this, a, rest); }});
  };
  add("scene", "scene NAME|INDEX|FILE.json", "load a scene as the game would (or a scene file off the build list)",
      DriverCore::scene);
  add("frames", "frames N", "advance N frames", DriverCore::frames);
  add("wait", "wait SECONDS", "advance frames worth SECONDS", DriverCore::wait);
  add("until", "until EXPR [OP VALUE] within SECONDS", "advance until the condition holds, or fail", DriverCore::until);
  add("press", "press PATH|LABEL",
      "click a button as a player would, by its path or by its label text (fails if hidden or not interactable)",
      DriverCore::press);
  add("call", "call [PATH:]Type.Operation [ARGS...]", "run an operation on the live object of Type (or on PATH's)",
      DriverCore::call);
  add("get", "get EXPR | get pref KEY", "read a value: Type.field, PATH.active, PATH:Type.field, pref KEY, state.KEY",
      DriverCore::get);
  add("set", "set EXPR VALUE", "write a registered field", DriverCore::set);
  add("expect", "expect EXPR OP VALUE", "OP is == != < <= > >= contains; a failure ends the run (exit 1)",
      DriverCore::expect);
  add("expect-log", "expect-log TEXT", "a log line of this run contains TEXT", DriverCore::expectLog);
  add("pref", "pref set KEY int|float|string VALUE | pref get KEY | pref del KEY",
      "write, read or delete a settings key", DriverCore::pref);
  add("device", "device network on|off | memory MB | date YYYY-MM-DD | lowmemory | background | foreground",
      "set device facts", DriverCore::device);
  add("state", "state", "print the game's state", DriverCore::state);
  add("log", "log", "print the log lines since the last `log`", DriverCore::logLines);
  add("help", "help", "list the commands with their usage", DriverCore::help);
  add("quit", "quit", "end the run", DriverCore::quit);

  // The functions capture nothing and ask the scene manager or runtime at each call, so `state`
  // shows the values of the current frame.
  addStateKey("scene", [] { return SceneManager::get().activeScene()->name(); });
  addStateKey("timeScale", [] { return Runtime::get().timeScale(); });
  addStateKey("gameTime", [] { return Runtime::get().gameTime(); });
  addStateKey("realTime", [] { return Runtime::get().realTime(); });
  addStateKey("frame", [] { return Runtime::get().frameCount(); });
}

}  // namespace bd
