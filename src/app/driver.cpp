#include "app/driver.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

#include <cmath>
#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>

namespace bd {

namespace {

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A JSON string token stands for its text (paths with blanks are written in quotes).
std::string unquote(const std::string& token) {
  if (token.size() >= 2 && token.front() == '"') {
    try {
      return nlohmann::json::parse(token).get<std::string>();
    } catch (const std::exception&) {
    }
  }
  return token;
}

std::vector<std::string> splitDots(const std::string& s) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == '.') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to, char sep) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += sep;
    out += parts[i];
  }
  return out;
}

bool navigateAll(Cursor& c, const std::vector<std::string>& parts, std::size_t from, std::string& error) {
  for (std::size_t i = from; i < parts.size(); ++i)
    if (!navigate(c, parts[i], error)) return false;
  return true;
}

// The cursor an expression names: Type.field..., PATH:Type.field..., or PATH.property...
bool locate(const std::string& exprIn, Cursor& out, std::string& error) {
  const std::string expr = unquote(exprIn);
  if (expr.empty()) {
    error = "empty expression";
    return false;
  }
  if (const auto colon = expr.find(':'); colon != std::string::npos) {
    const std::string path = expr.substr(0, colon);
    SceneObject* o = findObject(path);
    if (!o) {
      error = "no object '" + path + "'";
      return false;
    }
    const auto parts = splitDots(expr.substr(colon + 1));
    const TypeInfo* type = Registry::get().find(parts[0]);
    if (!type || !type->isBehaviour) {
      error = "unknown type '" + parts[0] + "'";
      return false;
    }
    Behaviour* b = o->getBehaviour(*type);
    if (!b) {
      error = "object '" + path + "' has no " + parts[0];
      return false;
    }
    out = cursorForBehaviour(b, type);
    return navigateAll(out, parts, 1, error);
  }
  const auto parts = splitDots(expr);
  if (const TypeInfo* type = Registry::get().find(parts[0])) {
    if (parts.size() >= 2)
      if (const FieldInfo* f = type->findField(parts[1]); f && f->isStatic) {
        out = cursorForField(nullptr, *f);
        return navigateAll(out, parts, 2, error);
      }
    if (!type->isBehaviour) {
      error = parts.size() >= 2 ? "'" + parts[1] + "' is not a class-level field of " + type->name
                                : "'" + type->name + "' needs a field";
      return false;
    }
    Behaviour* b = findBehaviourOfType(*type, true);
    if (!b) {
      error = "no live " + type->name + " in the loaded scenes";
      return false;
    }
    out = cursorForBehaviour(b, type);
    return navigateAll(out, parts, 1, error);
  }
  // A path, possibly followed by properties: the longest prefix that names an object.
  for (std::size_t k = parts.size(); k >= 1; --k) {
    if (SceneObject* o = findObject(join(parts, 0, k, '.'))) {
      out = cursorForObject(o);
      return navigateAll(out, parts, k, error);
    }
  }
  error = "unknown type or object '" + parts[0] + "'";
  return false;
}

std::string typeName(SettingsStore::Type t) {
  switch (t) {
    case SettingsStore::Type::Int: return "int";
    case SettingsStore::Type::Float: return "float";
    case SettingsStore::Type::String: return "string";
    default: return "none";
  }
}

nlohmann::json prefValue(const std::string& key) {
  SettingsStore& s = SettingsStore::instance();
  switch (s.typeOf(key)) {
    case SettingsStore::Type::Int: return s.getInt(key);
    case SettingsStore::Type::Float: return s.getFloat(key);
    case SettingsStore::Type::String: return s.getString(key);
    default: return nullptr;
  }
}

}  // namespace

Driver::Driver() { addCoreCommands(); }

void Driver::addCommand(const std::string& name, Handler handler) { m_commands[name] = std::move(handler); }

void Driver::addStateKey(const std::string& key, std::function<Json()> value) {
  for (auto& [k, v] : m_state)
    if (k == key) {
      v = std::move(value);
      return;
    }
  m_state.emplace_back(key, std::move(value));
}

Driver::Json Driver::state() const {
  Json s = Json::object();
  for (const auto& [k, v] : m_state) s[k] = v();
  return s;
}

std::vector<std::string> Driver::split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= n) break;
    const std::size_t start = i;
    if (text[i] == '"') {
      ++i;
      while (i < n && text[i] != '"') i += (text[i] == '\\') ? 2 : 1;
      ++i;
    } else if (text[i] == '[' || text[i] == '{') {
      int depth = 0;
      bool inString = false;
      for (; i < n; ++i) {
        const char c = text[i];
        if (inString) {
          if (c == '\\') ++i;
          else if (c == '"') inString = false;
          continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') ++depth;
        else if ((c == ']' || c == '}') && --depth == 0) {
          ++i;
          break;
        }
      }
    } else {
      while (i < n && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    }
    out.push_back(text.substr(start, std::min(i, n) - start));
  }
  return out;
}

Driver::Json Driver::literal(const std::string& token) {
  try {
    return Json::parse(token);
  } catch (const std::exception&) {
    return token;
  }
}

bool Driver::compare(const Json& actual, const std::string& op, const Json& expected, bool& known) {
  known = true;
  if (op == "contains") {
    if (actual.is_string() && expected.is_string())
      return actual.get<std::string>().find(expected.get<std::string>()) != std::string::npos;
    if (actual.is_array()) {
      for (const Json& e : actual)
        if (e == expected) return true;
      return false;
    }
    if (actual.is_object() && expected.is_string()) return actual.contains(expected.get<std::string>());
    return false;
  }
  if (actual.is_number() && expected.is_number()) {
    const double a = actual.get<double>(), b = expected.get<double>();
    // Game values are floats: equal within a part in a million (and a millionth absolute).
    const double tol = std::max(1e-6, 1e-6 * std::max(std::abs(a), std::abs(b)));
    if (op == "==") return std::abs(a - b) <= tol;
    if (op == "!=") return std::abs(a - b) > tol;
    if (op == "<") return a < b - tol;
    if (op == "<=") return a <= b + tol;
    if (op == ">") return a > b + tol;
    if (op == ">=") return a >= b - tol;
  }
  if (op == "==") return actual == expected;
  if (op == "!=") return actual != expected;
  if (actual.is_string() && expected.is_string()) {
    const auto& a = actual.get_ref<const std::string&>();
    const auto& b = expected.get_ref<const std::string&>();
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
  }
  known = op == "<" || op == "<=" || op == ">" || op == ">=";
  return false;
}

bool Driver::evaluate(const std::string& exprIn, Json& value, std::string& error) {
  const std::string expr = unquote(exprIn);
  if (expr == "scene") {
    value = SceneManager::get().activeScene()->name();
    return true;
  }
  if (expr.rfind("state.", 0) == 0 || expr == "state") {
    Cursor c;
    c.kind = Cursor::Kind::Constant;
    c.constant = state();
    const auto parts = splitDots(expr);
    if (!navigateAll(c, parts, 1, error)) return false;
    value = readCursor(c);
    return true;
  }
  Cursor c;
  if (!locate(expr, c, error)) return false;
  value = readCursor(c);
  return true;
}

bool Driver::assign(const std::string& expr, const Json& value, std::string& error) {
  Cursor c;
  if (!locate(expr, c, error)) return false;
  return writeCursor(c, value, error);
}

Driver::Reply Driver::advanceUntil(const std::string& rest, int) {
  // until EXPR [OP VALUE] within SECONDS
  auto tokens = split(rest);
  std::size_t w = 0;
  while (w < tokens.size() && tokens[w] != "within") ++w;
  if (w == 0 || w + 2 != tokens.size()) return Reply::error("until EXPR [OP VALUE] within SECONDS");
  const double seconds = literal(tokens[w + 1]).is_number() ? literal(tokens[w + 1]).get<double>() : -1;
  if (seconds < 0) return Reply::error("until: SECONDS is a number");
  std::string op;
  Json expected = true;
  if (w == 3) {
    op = tokens[1];
    expected = literal(tokens[2]);
  } else if (w != 1) {
    return Reply::error("until EXPR [OP VALUE] within SECONDS");
  }
  const float frameTime = Runtime::get().fixedFrameTime();
  const long maxFrames = static_cast<long>(std::ceil(seconds / frameTime - 1e-9));
  Json actual;
  for (long f = 0;; ++f) {
    std::string error;
    const bool ok = evaluate(tokens[0], actual, error);
    if (ok) {
      bool known = true;
      const bool holds = op.empty() ? (actual.is_boolean() ? actual.get<bool>() : !actual.is_null())
                                    : compare(actual, op, expected, known);
      if (!known) return Reply::error("unknown operator '" + op + "'");
      if (holds)
        return Reply::ok({{"until", tokens[0]}, {"frames", f}, {"seconds", f * frameTime}, {"value", actual}});
    } else if (f == 0 && error.find("unknown") != std::string::npos) {
      return Reply::error(error);
    }
    if (f >= maxFrames) break;
    stepFrame();
  }
  Json exp = op.empty() ? Json(tokens[0] + " holds") : Json(op + " " + expected.dump());
  return Reply::fail(exp, actual);
}

void Driver::addCoreCommands() {
  addCommand("frames", [this](const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1 || !literal(a[0]).is_number_integer() || literal(a[0]).get<long>() < 0)
      return Reply::error("frames N");
    const long n = literal(a[0]).get<long>();
    for (long i = 0; i < n; ++i) stepFrame();
    return Reply::ok({{"frames", n}});
  });
  addCommand("wait", [this](const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1 || !literal(a[0]).is_number() || literal(a[0]).get<double>() < 0) return Reply::error("wait SECONDS");
    const double s = literal(a[0]).get<double>();
    const long n = static_cast<long>(std::ceil(s / Runtime::get().fixedFrameTime() - 1e-9));
    for (long i = 0; i < n; ++i) stepFrame();
    return Reply::ok({{"wait", s}, {"frames", n}});
  });
  addCommand("until", [this](const std::vector<std::string>&, const std::string& rest) { return advanceUntil(rest, m_line); });
  addCommand("scene", [this](const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1) return Reply::error("scene NAME|INDEX");
    SceneManager& sm = SceneManager::get();
    const Json v = literal(a[0]);
    // A scene file that is not on the build list (test tracks): loaded at once, under its file name.
    const std::string arg = unquote(a[0]);
    std::error_code ec;
    if (arg.size() > 5 && arg.ends_with(".json") && std::filesystem::is_regular_file(arg, ec)) {
      std::string error;
      const bool loaded = sm.loadFile(arg, std::filesystem::path(arg).stem().string(), -1, &error);
      Json body = {{"scene", sm.activeScene()->name()}, {"file", arg}, {"loaded", loaded}};
      if (!loaded) body["error"] = error;
      return Reply::ok(body);
    }
    const BuildEntry* e = v.is_number_integer() ? sm.entry(v.get<int>()) : sm.entry(unquote(a[0]));
    if (!e) return Reply::error("unknown scene '" + a[0] + "'");
    sm.loadScene(e->index);
    stepFrame();
    const bool loaded = sm.activeScene()->name() == e->name && sm.lastError().empty();
    Json body = {{"scene", e->name}, {"index", e->index}, {"loaded", loaded}};
    if (!loaded) body["error"] = sm.lastError();
    return Reply::ok(body);
  });
  addCommand("press", [](const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1) return Reply::error("press PATH");
    const std::string path = unquote(a[0]);
    SceneObject* o = findObject(path);
    if (!o) return Reply::error("no object '" + path + "'");
    Button* b = o->getBehaviour<Button>();
    Toggle* t = b ? nullptr : o->getBehaviour<Toggle>();
    Selectable* s = b ? static_cast<Selectable*>(b) : t;
    if (!s) return Reply::error("object '" + path + "' has no Button or Toggle");
    if (!o->activeInHierarchy()) return Reply::fail("a visible, interactable button '" + path + "'", "hidden");
    if (!s->interactable || !s->enabled()) return Reply::fail("a visible, interactable button '" + path + "'", "not interactable");
    if (b)
      UiSystem::press(*b);
    else
      t->setIsOn(!t->isOn());
    return Reply::ok({{"press", path}});
  });
  addCommand("call", [](const std::vector<std::string>& a, const std::string&) {
    if (a.empty()) return Reply::error("call Type.Operation [ARGS...]");
    std::string target = unquote(a[0]);
    SceneObject* object = nullptr;
    if (const auto colon = target.find(':'); colon != std::string::npos) {
      const std::string path = target.substr(0, colon);
      object = findObject(path);
      if (!object) return Reply::error("no object '" + path + "'");
      target = target.substr(colon + 1);
    }
    const auto dot = target.rfind('.');
    if (dot == std::string::npos) return Reply::error("call Type.Operation [ARGS...]");
    const std::string typeName = target.substr(0, dot), opName = target.substr(dot + 1);
    const TypeInfo* type = Registry::get().find(typeName);
    if (!type) return Reply::error("unknown type '" + typeName + "'");
    std::vector<Json> args;
    for (std::size_t i = 1; i < a.size(); ++i) args.push_back(literal(a[i]));
    const OpInfo* op = type->findOp(opName, static_cast<int>(args.size()));
    if (!op) {
      if (const OpInfo* any = type->findOp(opName))
        return Reply::error(typeName + "." + opName + " takes " + std::to_string(any->arity) + " argument(s)");
      return Reply::error("unknown operation '" + opName + "' of " + typeName);
    }
    void* self = nullptr;
    if (!op->isStatic) {
      Behaviour* b = nullptr;
      if (typeName == "SceneObject") {
        if (!object) return Reply::error("SceneObject operations need PATH:SceneObject.Operation");
        self = object;
      } else {
        b = object ? object->getBehaviour(*type) : findBehaviourOfType(*type, true);
        if (!b) return Reply::error(object ? "object has no " + typeName : "no live " + typeName + " in the loaded scenes");
        self = type->fromBehaviour(b);
      }
    }
    CallResult r = op->call(self, args);
    if (!r.ok) return Reply::error(typeName + "." + opName + ": " + r.error);
    return Reply::ok({{"call", typeName + "." + opName}, {"result", r.value}});
  });
  addCommand("get", [this](const std::vector<std::string>& a, const std::string&) {
    if (a.size() == 2 && a[0] == "pref") return Reply::ok({{"pref", unquote(a[1])}, {"value", prefValue(unquote(a[1]))}});
    if (a.size() != 1) return Reply::error("get EXPR");
    Json v;
    std::string error;
    if (!evaluate(a[0], v, error)) return Reply::error(error);
    return Reply::ok({{"get", unquote(a[0])}, {"value", v}});
  });
  addCommand("set", [this](const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 2) return Reply::error("set EXPR VALUE");
    std::string error;
    if (!assign(a[0], literal(a[1]), error)) return Reply::error(error);
    return Reply::ok({{"set", unquote(a[0])}, {"value", literal(a[1])}});
  });
  addCommand("expect", [this](const std::vector<std::string>& a, const std::string&) {
    if (a.size() < 3) return Reply::error("expect EXPR OP VALUE");
    Json actual;
    std::string error;
    std::size_t opAt = 1;
    if (a[0] == "pref" && a.size() >= 4) {
      actual = prefValue(unquote(a[1]));
      opAt = 2;
    } else if (!evaluate(a[0], actual, error)) {
      return Reply::error(error);
    }
    const std::string& op = a[opAt];
    std::string valueText;
    for (std::size_t i = opAt + 1; i < a.size(); ++i) valueText += (i > opAt + 1 ? " " : "") + a[i];
    const Json expected = literal(valueText);
    bool known = true;
    const bool ok = compare(actual, op, expected, known);
    if (!known) return Reply::error("unknown operator '" + op + "' (== != < <= > >= contains)");
    if (!ok) return Reply::fail(op + " " + expected.dump(), actual);
    return Reply::ok({{"expect", a[0]}, {"ok", true}, {"value", actual}});
  });
  addCommand("expect-log", [](const std::vector<std::string>&, const std::string& rest) {
    const std::string text = unquote(trim(rest));
    if (text.empty()) return Reply::error("expect-log TEXT");
    if (!log::contains(text)) return Reply::fail("a log line containing " + Json(text).dump(), "no such line");
    return Reply::ok({{"expect-log", text}, {"ok", true}});
  });
  addCommand("pref", [](const std::vector<std::string>& a, const std::string&) {
    SettingsStore& s = SettingsStore::instance();
    if (a.size() == 2 && a[0] == "del") {
      s.deleteKey(unquote(a[1]));
      return Reply::ok({{"pref", unquote(a[1])}, {"deleted", true}});
    }
    if (a.size() == 2 && a[0] == "get") return Reply::ok({{"pref", unquote(a[1])}, {"value", prefValue(unquote(a[1]))}});
    if (a.size() >= 4 && a[0] == "set") {
      const std::string key = unquote(a[1]);
      const std::string& kind = a[2];
      std::string valueText;
      for (std::size_t i = 3; i < a.size(); ++i) valueText += (i > 3 ? " " : "") + a[i];
      const Json v = literal(valueText);
      if (kind == "int" && v.is_number_integer()) s.setInt(key, v.get<int>());
      else if (kind == "float" && v.is_number()) s.setFloat(key, v.get<float>());
      else if (kind == "string") s.setString(key, v.is_string() ? v.get<std::string>() : valueText);
      else return Reply::error("pref set KEY int|float|string VALUE");
      return Reply::ok({{"pref", key}, {"type", typeName(s.typeOf(key))}, {"value", prefValue(key)}});
    }
    return Reply::error("pref set KEY int|float|string VALUE | pref del KEY");
  });
  addCommand("device", [](const std::vector<std::string>& a, const std::string&) {
    if (a.size() == 2 && a[0] == "network" && (a[1] == "on" || a[1] == "off")) {
      Device::overrideNetwork(a[1] == "on");
      return Reply::ok({{"device", "network"}, {"value", a[1] == "on"}});
    }
    if (a.size() == 2 && a[0] == "memory" && literal(a[1]).is_number_integer()) {
      Device::overrideMemoryMB(literal(a[1]).get<int>());
      return Reply::ok({{"device", "memory"}, {"value", literal(a[1])}});
    }
    if (a.size() == 2 && a[0] == "date") {
      if (!Device::overrideDate(unquote(a[1]))) return Reply::error("device date YYYY-MM-DD");
      return Reply::ok({{"device", "date"}, {"value", unquote(a[1])}});
    }
    if (a.size() == 1 && a[0] == "lowmemory") {
      Device::raiseLowMemory();
      return Reply::ok({{"device", "lowmemory"}});
    }
    if (a.size() == 1 && (a[0] == "background" || a[0] == "foreground")) {
      Runtime::get().appPause(a[0] == "background");
      return Reply::ok({{"device", a[0]}});
    }
    return Reply::error("device network on|off | memory MB | date YYYY-MM-DD | lowmemory | background | foreground");
  });
  addCommand("state", [this](const std::vector<std::string>&, const std::string&) { return Reply::ok({{"state", state()}}); });
  addCommand("log", [this](const std::vector<std::string>&, const std::string&) {
    auto lines = log::linesSince(m_logMark);
    m_logMark += lines.size();
    return Reply::ok({{"log", lines}});
  });
  addCommand("quit", [](const std::vector<std::string>&, const std::string&) { return Reply{Reply::Kind::Quit, {{"quit", true}}}; });

  addStateKey("scene", [] { return SceneManager::get().activeScene()->name(); });
  addStateKey("timeScale", [] { return Runtime::get().timeScale(); });
  addStateKey("gameTime", [] { return Runtime::get().gameTime(); });
  addStateKey("realTime", [] { return Runtime::get().realTime(); });
  addStateKey("frame", [] { return Runtime::get().frameCount(); });
}

Driver::Reply Driver::execute(const std::string& rawLine, int lineNumber) {
  m_line = lineNumber;
  std::string line = rawLine;
  if (const auto hash = line.find('#'); hash != std::string::npos) {
    // A '#' inside a JSON string is text, not a comment.
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) inString = !inString;
      if (line[i] == '#' && !inString) {
        line = line.substr(0, i);
        break;
      }
    }
  }
  line = trim(line);
  if (line.empty()) return Reply{Reply::Kind::Ok, Json()};
  const auto space = line.find_first_of(" \t");
  const std::string cmd = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : trim(line.substr(space + 1));
  auto it = m_commands.find(cmd);
  if (it == m_commands.end()) return Reply::error("unknown command '" + cmd + "'");
  return it->second(split(rest), rest);
}

int Driver::run(std::istream& in, std::ostream& out) {
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    Reply r = execute(line, n);
    if (r.body.is_null()) continue;  // blank or comment
    switch (r.kind) {
      case Reply::Kind::Ok:
      case Reply::Kind::Quit: {
        Json body = {{"line", n}};
        body.update(r.body);
        out << body.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
        if (r.kind == Reply::Kind::Quit) return 0;
        break;
      }
      case Reply::Kind::Fail: {
        Json body = {{"fail", n}, {"command", trim(line)}};
        body.update(r.body);
        out << body.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
        return 1;
      }
      case Reply::Kind::Error: {
        Json body = {{"error", r.body.value("error", "error")}, {"line", n}, {"command", trim(line)}};
        out << body.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
        return 2;
      }
    }
  }
  return 0;
}

}  // namespace bd
