// SPDX-License-Identifier: Apache-2.0
#include "progress/progress_file.h"

#include "platform/input/game/key_bindings.h"
#include "progress/best_times.h"
#include "progress/player_settings.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace bd::progress_file {

namespace {

using Stored = SettingsStore::StoredValue;
using Json = nlohmann::ordered_json;
// Nesting a file needs: the file, "values", a value.
constexpr int kMaxDepth = 8;
// Turns progress values into JSON text and back, with one set of rules deciding which keys belong
// and what each may hold. Writing skips keys without a rule. Reading runs from cheap tests of the
// raw text to the parse, the header members and then each value, which is first decoded by its
// type tag and then checked against its key's rule. The first failure refuses the whole file, so a
// caller gets either the complete list or a reason, never a part of it.
constexpr int kLargeCount = 1'000'000'000;  // cash, counters

// Mirrors the three alternatives of the stored value; kindOf maps a value to its kind, and a new
// alternative there needs a kind here.
enum class Kind { Int, Float, String };

struct Rule {
  Kind kind;
  // Takes the value as already being of `kind`: the checks call std::get, which throws on another
  // alternative, so check() compares the kinds first.
  std::function<std::string(const Stored&)> check;  // empty when the value is sound
};

const char* kindName(Kind k) { return k == Kind::Int ? "an int" : k == Kind::Float ? "a float" : "a string"; }

// Both ends are allowed. The reason is worded to follow the key, as in "values/Cash is -5, not
// within 0 to 1000000000".
std::function<std::string(const Stored&)> ints(int lo, int hi) {
  return [lo, hi](const Stored& v) -> std::string {
    const int n = std::get<int>(v);
    if (n < lo || n > hi) return "is " + std::to_string(n) + ", not within " + std::to_string(lo) + " to " + std::to_string(hi);
    return {};
  };
}

// With openLow the lower end itself is refused, which the best times use to keep out a run of 0
// seconds.
std::function<std::string(const Stored&)> floats(float lo, float hi, bool openLow = false) {
  return [lo, hi, openLow](const Stored& v) -> std::string {
    const float f = std::get<float>(v);
    // The finite test is needed besides the range, because every comparison with NaN is false and
    // NaN would otherwise pass.
    if (!std::isfinite(f) || f > hi || f < lo || (openLow && f <= lo))
      return "is " + std::to_string(f) + ", not within " + std::to_string(lo) + " to " + std::to_string(hi);
    return {};
  };
}

std::function<std::string(const Stored&)> oneOf(std::vector<std::string> names) {
  return [names = std::move(names)](const Stored& v) -> std::string {
    for (const std::string& n : names)
      if (std::get<std::string>(v) == n) return {};
    return "is not one of the names it may hold";
  };
}

bool isDate(std::string_view s) {
  // The length is tested first, so the fixed positions read here and below exist.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (s[i] < '0' || s[i] > '9') return false;
  const int month = (s[5] - '0') * 10 + (s[6] - '0'), day = (s[8] - '0') * 10 + (s[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// A number in plain decimal without leading zeros (as the game forms its keys), within lo..hi.
bool indexIn(std::string_view s, int lo, int hi) {
  // One number must have one spelling, or two keys could mean the same item: "7" passes and "07"
  // does not.
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  int n = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The parse has to use up the whole text: "7x" stops at the x and fails, and digits too large
  // for an int fail through ec.
  return ec == std::errc() && p == s.data() + s.size() && n >= lo && n <= hi;
}

// Compares against the ASCII ranges directly, so the answer does not depend on the locale.
bool letters(std::string_view s) {
  if (s.empty() || s[0] < 'A' || s[0] > 'Z') return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

const std::vector<std::pair<std::string, Rule>>& exactRules() {
  // Built once, on the first call, and shared from then on.
  static const std::vector<std::pair<std::string, Rule>> rules = [] {
    std::vector<std::pair<std::string, Rule>> r = {
        // The progress store's own keys.
        {"Sound", {Kind::Float, floats(0, 1)}},
        {"Music", {Kind::Float, floats(0, 1)}},
        {"CurrentMode", {Kind::Int, ints(0, 1)}},
        {"CurrentEnv", {Kind::Int, ints(0, 3)}},
        {"CurrentVehicle", {Kind::Int, ints(0, 8)}},
        {"Level", {Kind::Int, ints(0, 9)}},
        {"Level2", {Kind::Int, ints(0, 4)}},
        {"Rate_Us", {Kind::Int, ints(0, 1)}},
        {"DrivingInput", {Kind::Int, ints(0, 2)}},
        {"Cash", {Kind::Int, ints(0, kLargeCount)}},
        {"Mode2Availability", {Kind::Int, ints(0, 1)}},
        // The keys other screens keep.
        {"SimpleMode", {Kind::String, oneOf({"true", "false"})}},
        {"CurrentDifficulty", {Kind::String, oneOf({"Easy", "Normal", "Hard"})}},
        {"DifficultySelected", {Kind::Int, ints(0, 1)}},
        {"numberOfAdsWatched", {Kind::Int, ints(0, kLargeCount)}},
        {"RewardVideoAward", {Kind::Int, ints(0, 2)}},
        {"UserConsent", {Kind::Int, ints(0, 1)}},
        {"NoAdsAllow", {Kind::Int, ints(0, 1)}},
        {"initReward", {Kind::Int, ints(0, 1)}},
        {"Comp", {Kind::Int, ints(0, kLargeCount)}},
        {"adImageLoadSequence", {Kind::Int, ints(0, kLargeCount)}},
        {"FullScreen", {Kind::Int, ints(0, 1)}},
        {"DailyCalendar.Date", {Kind::String, [](const Stored& v) -> std::string {
           return isDate(std::get<std::string>(v)) ? "" : "is not a date (YYYY-MM-DD)";
         }}},
        {"DailyCalendar.Claimed", {Kind::Int, ints(0, 366)}},
        {"DailyCounter", {Kind::Int, ints(0, 6)}},
        {"weeklyUpdate", {Kind::Int, ints(0, 31)}},
    };
    // The player's settings bring their ranges from their own table, so one added there is
    // accepted here without another line. A value outside the range is refused, not clamped: a
    // HudScale of 200 fails the file, though player_settings::set would store 150.
    for (const PlayerSetting& s : player_settings::all()) r.push_back({s.key, {Kind::Int, ints(s.min, s.max)}});
    return r;
  }();
  return rules;
}

// The families of keys formed from a prefix and a number or a name.
std::optional<Rule> familyRule(std::string_view key) {
  // Sets `rest` only when the prefix matches, so each condition below must call it before looking
  // at `rest`.
  auto after = [&](std::string_view prefix, std::string_view& rest) {
    if (!key.starts_with(prefix)) return false;
    rest = key.substr(prefix.size());
    return true;
  };
  std::string_view rest;
  if (after("Bus ", rest) && indexIn(rest, 0, 8)) return Rule{Kind::Int, ints(0, 1)};
  if (after("upgrade ", rest) && indexIn(rest, 0, 8)) return Rule{Kind::Int, ints(0, 1)};
  if (after("Stars ", rest) && indexIn(rest, 0, 14)) return Rule{Kind::Int, ints(0, 3)};
  if (after("isUnlocked", rest) && (rest == "Easy" || rest == "Normal" || rest == "Hard"))
    return Rule{Kind::String, oneOf({"true", "false"})};
  if (after(best_times::kKeyPrefix, rest)) {
    // Splits at the first blank: the level number stands before it, and everything after it has to
    // be a valid run class.
    const auto blank = rest.find(' ');
    if (blank != std::string_view::npos && indexIn(rest.substr(0, blank), 0, best_times::kLevels - 1) &&
        best_times::validRunClass(rest.substr(blank + 1)))
      return Rule{Kind::Float, floats(0, best_times::kLongestRun, true)};
  }
  if (after(KeyBindings::kStorePrefix, rest)) {
    // The part before the first dot names the driving action and the part after it the slot,
    // counted from 0.
    const auto dot = rest.find('.');
    DriveAction action{};
    if (dot != std::string_view::npos && actionFromName(rest.substr(0, dot), action) &&
        indexIn(rest.substr(dot + 1), 0, KeyBindings::kSlots - 1))
      return Rule{Kind::String, [](const Stored& v) -> std::string {
                    const std::string& name = std::get<std::string>(v);
                    Key k{};
                    // keyFromName must come before bindable, since it fills in k. An empty name is
                    // accepted as well.
                    if (name.empty() || (keyFromName(name, k) && KeyBindings::bindable(k))) return {};
                    return "is not a key the driving keys may be bound to";
                  }};
  }
  // An environment's storage id (letters from a capital) and its rewarded-video count.
  if (key.starts_with("Env")) {
    // The count is tried before the plain id because its key is all letters too: "EnvCityAdsCount"
    // would otherwise pass as the id "CityAdsCount" and be limited to 0..1. The length taken is 15
    // - 3 - 8 = 4, which leaves "City".
    if (key.ends_with("AdsCount") && letters(key.substr(3, key.size() - 3 - 8))) return Rule{Kind::Int, ints(0, kLargeCount)};
    if (letters(key.substr(3))) return Rule{Kind::Int, ints(0, 1)};
  }
  return std::nullopt;
}

// Exact names win over the families. An empty result means that the key is not part of the
// progress.
std::optional<Rule> ruleFor(std::string_view key) {
  for (const auto& [name, rule] : exactRules())
    if (name == key) return rule;
  return familyRule(key);
}

Kind kindOf(const Stored& v) {
  if (std::holds_alternative<int>(v)) return Kind::Int;
  if (std::holds_alternative<float>(v)) return Kind::Float;
  return Kind::String;
}

// Deeper nesting than a progress file has is refused before the text is parsed.
bool shallow(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    // Brackets inside a string are text and must not count; following the escapes keeps \" from
    // ending the string early.
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      // Eight open levels pass and the ninth is refused. A file made by write() reaches three.
      if (++depth > kMaxDepth) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

// One value of the file: an object with one member naming its type.
std::optional<Stored> readValue(const Json& j, std::string& error) {
  if (!j.is_object() || j.size() != 1) {
    error = "is not {\"int\": ...}, {\"float\": ...} or {\"string\": ...}";
    return std::nullopt;
  }
  // Held by value: a reference into items() would outlive the proxy it points into.
  const std::string type = j.begin().key();
  const Json& v = j.begin().value();
  if (type == "int") {
    // The unsigned test catches what the conversion hides: 18446744073709551615 becomes -1 as a
    // long long and would pass both signed comparisons. A number written as 3.0 is not an integer
    // to the parser and is refused.
    if (!v.is_number_integer() || v.get<long long>() < std::numeric_limits<int>::min() ||
        v.get<long long>() > std::numeric_limits<int>::max() || (v.is_number_unsigned() && v.get<unsigned long long>() > std::numeric_limits<int>::max())) {
      error = "is not a whole number that fits an int";
      return std::nullopt;
    }
    return Stored(static_cast<int>(v.get<long long>()));
  }
  if (type == "float") {
    // Whole numbers are accepted too, so {"float": 1} is good. The size is compared as a double,
    // before the cast, because narrowing a value beyond the float range is undefined.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > std::numeric_limits<float>::max()) {
      error = "is not a number that fits a float";
      return std::nullopt;
    }
    return Stored(static_cast<float>(v.get<double>()));
  }
  if (type == "string") {
    // The type is tested first, since get_ref throws on anything but a string.
    if (!v.is_string() || v.get_ref<const std::string&>().size() > kMaxStringBytes) {
      error = "is not a string of at most " + std::to_string(kMaxStringBytes) + " bytes";
      return std::nullopt;
    }
    return Stored(v.get<std::string>());
  }
  error = "has the unknown type \"" + type.substr(0, 16) + "\"";
  return std::nullopt;
}

// Keeps an error message short whatever the file holds: a longer key is cut to 64 bytes and "...".
std::string excerpt(std::string_view key) {
  return key.size() <= 64 ? std::string(key) : std::string(key.substr(0, 64)) + "...";
}

}  // namespace

// Looks at the key alone; whether a value suits it is for check() to say.
bool known(std::string_view key) { return ruleFor(key).has_value(); }

// Returns an empty text for a sound value, otherwise a reason that reads on from the key.
std::string check(std::string_view key, const Stored& value) {
  const std::optional<Rule> rule = ruleFor(key);
  if (!rule) return "is not part of the progress";
  if (kindOf(value) != rule->kind) return std::string("should be ") + kindName(rule->kind);
  return rule->check(value);
}

std::string write(const Values& values, std::string_view build) {
  Json out;
  out["format"] = kFormat;
  out["version"] = kVersion;
  out["build"] = std::string(build);
  // Add no member to `out` while `list` is in use: ordered_json keeps its members in a vector, and
  // an insertion could move the object referred to.
  Json& list = out["values"] = Json::object();
  for (const auto& [key, value] : values) {
    if (!known(key)) continue;
    // The doubled braces make an object with one member, the form readValue expects.
    if (const int* i = std::get_if<int>(&value)) list[key] = {{"int", *i}};
    else if (const float* f = std::get_if<float>(&value)) list[key] = {{"float", *f}};
    else list[key] = {{"string", std::get<std::string>(value)}};
  }
  return out.dump(2) + "\n";
}

std::optional<Values> read(std::string_view text, std::string& error) {
  // Writes `error` only on failure; after a success it still holds what the caller had in it.
  auto fail = [&error](std::string why) -> std::optional<Values> {
    error = std::move(why);
    return std::nullopt;
  };
  if (text.size() > kMaxFileBytes) return fail("the file is larger than any progress file");
  if (!shallow(text)) return fail("the file nests deeper than a progress file");
  // The last argument turns exceptions off, so broken text comes back as a discarded value, tested
  // next.
  const Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return fail("the file is not JSON");
  if (!j.is_object()) return fail("the file is not a progress file");
  for (const auto& [member, v] : j.items())
    if (member != "format" && member != "version" && member != "build" && member != "values")
      return fail("the file has the unknown member \"" + excerpt(member) + "\"");
  // contains() has to come first here and below: on a const object, operator[] with a missing key
  // is undefined.
  if (!j.contains("format") || j["format"] != kFormat) return fail("the file is not a progress file (no \"format\": \"" + std::string(kFormat) + "\")");
  if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<long long>() != kVersion)
    return fail("the file is of another version than " + std::to_string(kVersion));
  // The build may be absent, and its text has no influence on what is read.
  if (j.contains("build") && !j["build"].is_string()) return fail("\"build\" is not a string");
  if (!j.contains("values") || !j["values"].is_object()) return fail("the file has no \"values\"");
  const Json& list = j["values"];
  // Bounds the count before the reserve and the loop.
  if (list.size() > kMaxValues) return fail("the file has more values than the progress has keys");
  Values out;
  out.reserve(list.size());
  for (const auto& [key, v] : list.items()) {
    std::string why;
    std::optional<Stored> value = readValue(v, why);
    if (!value) return fail("values/" + excerpt(key) + " " + why);
    // Runs only on a decoded value, so a wrong type tag is reported before a wrong range.
    if (std::string bad = check(key, *value); !bad.empty()) return fail("values/" + excerpt(key) + " " + bad);
    out.emplace_back(key, std::move(*value));
  }
  return out;
}

}  // namespace bd::progress_file
