// SPDX-License-Identifier: Apache-2.0
// The driver's expressions: what `get`, `set`, `expect` and `until` read and write.
//   scene                    the active scene's name
//   state, state.KEY...      the driver's state keys
//   Type.field...            a class-level field, or a field of the live object of Type
//   PATH:Type.field...       a field of that object's behaviour
//   PATH.property...         an object's own properties (active, position, ...), behaviours, children
// Dots go into records and lists (a number indexes a list). Object names may hold dots, so a path
// is the longest dotted prefix that names an object. Every step costs time in proportion to its
// own text, so an expression is read in time linear in its length.
#include "app/driver.h"

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

#include <cctype>
#include <cmath>

namespace bd {

namespace {

using Json = Driver::Json;
using ExprError = Driver::ExprError;
using ErrorKind = Driver::ErrorKind;

std::vector<std::string> splitDots(const std::string& s) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == '.')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

bool fail(ExprError& error, ErrorKind kind, std::string message) {
  error = {kind, std::move(message)};
  return false;
}

bool navigateAll(Cursor& c, const std::vector<std::string>& parts, std::size_t from, ExprError& error) {
  for (std::size_t i = from; i < parts.size(); ++i) {
    std::string message;
    if (!navigate(c, parts[i], message)) return fail(error, ErrorKind::Missing, message);
  }
  return true;
}

// The most characters other than '/' that a path or name of a loaded object holds: a dotted
// prefix with more cannot name an object.
std::size_t longestObjectText() {
  std::size_t longest = 0;
  const auto walk = [&](const auto& self, const SceneObject& o, std::size_t above) -> void {
    const std::size_t here = above + o.name().size();
    longest = std::max(longest, here);
    for (const auto& c : o.children()) self(self, *c, here);
  };
  for (Scene* s : SceneManager::get().loadedScenes())
    for (const auto& root : s->roots()) walk(walk, *root, 0);
  return longest;
}

std::size_t charactersBesidesSlashes(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += c != '/';
  return n;
}

// The object named by the longest dotted prefix of `parts`, and how many parts that prefix has
// (0: none). Only prefixes short enough to be an object's path or name are looked up, so a long
// expression costs one pass over it, not one scene search per dot.
SceneObject* longestObjectPrefix(const std::vector<std::string>& parts, std::size_t& used) {
  const std::size_t limit = longestObjectText();
  std::size_t k = 0, text = 0;
  while (k < parts.size()) {
    const std::size_t next = text + (k > 0 ? 1 : 0) + charactersBesidesSlashes(parts[k]);
    if (next > limit) break;
    text = next;
    ++k;
  }
  std::string prefix;
  std::vector<std::size_t> ends;  // where each prefix ends in `prefix`
  for (std::size_t i = 0; i < k; ++i) {
    if (i > 0) prefix += '.';
    prefix += parts[i];
    ends.push_back(prefix.size());
  }
  for (std::size_t i = k; i >= 1; --i)
    if (SceneObject* o = findObject(std::string_view(prefix).substr(0, ends[i - 1]))) {
      used = i;
      return o;
    }
  used = 0;
  return nullptr;
}

bool locateOnObject(const std::string& expr, std::size_t colon, Cursor& out, ExprError& error) {
  const std::string path = expr.substr(0, colon);
  SceneObject* o = findObject(path);
  if (!o) return fail(error, ErrorKind::Missing, "no object '" + Driver::excerpt(path) + "'");
  const auto parts = splitDots(expr.substr(colon + 1));
  const TypeInfo* type = Registry::get().find(parts[0]);
  if (!type || !type->isBehaviour) return fail(error, ErrorKind::Unknown, "unknown type '" + Driver::excerpt(parts[0]) + "'");
  Behaviour* b = o->getBehaviour(*type);
  if (!b) return fail(error, ErrorKind::Missing, "object '" + Driver::excerpt(path) + "' has no " + parts[0]);
  out = cursorForBehaviour(b, type);
  return navigateAll(out, parts, 1, error);
}

bool locateOnType(const TypeInfo& type, const std::vector<std::string>& parts, Cursor& out, ExprError& error) {
  if (parts.size() >= 2)
    if (const FieldInfo* f = type.findField(parts[1]); f && f->isStatic) {
      out = cursorForField(nullptr, *f);
      return navigateAll(out, parts, 2, error);
    }
  if (!type.isBehaviour)
    return fail(error, ErrorKind::Missing,
                parts.size() >= 2 ? "'" + Driver::excerpt(parts[1]) + "' is not a class-level field of " + type.name
                                  : "'" + type.name + "' needs a field");
  Behaviour* b = findBehaviourOfType(type, true);
  if (!b) return fail(error, ErrorKind::Missing, "no live " + type.name + " in the loaded scenes");
  out = cursorForBehaviour(b, &type);
  return navigateAll(out, parts, 1, error);
}

// The cursor an expression names: Type.field..., PATH:Type.field..., or PATH.property...
bool locate(const std::string& exprIn, Cursor& out, ExprError& error) {
  const std::string expr = Driver::unquote(exprIn);
  if (expr.empty()) return fail(error, ErrorKind::Usage, "empty expression");
  if (const auto colon = expr.find(':'); colon != std::string::npos) return locateOnObject(expr, colon, out, error);
  const auto parts = splitDots(expr);
  if (const TypeInfo* type = Registry::get().find(parts[0])) return locateOnType(*type, parts, out, error);
  std::size_t used = 0;
  if (SceneObject* o = longestObjectPrefix(parts, used)) {
    out = cursorForObject(o);
    return navigateAll(out, parts, used, error);
  }
  return fail(error, ErrorKind::Unknown, "unknown type or object '" + Driver::excerpt(parts[0]) + "'");
}

}  // namespace

std::string Driver::unquote(const std::string& token) {
  if (token.size() >= 2 && token.front() == '"') {
    try {
      return Json::parse(token).get<std::string>();
    } catch (const std::exception&) {
    }
  }
  return token;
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

Json Driver::literal(const std::string& token) {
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

bool Driver::evaluate(const std::string& exprIn, Json& value, ExprError& error) {
  const std::string expr = unquote(exprIn);
  if (expr == "scene") {
    value = SceneManager::get().activeScene()->name();
    return true;
  }
  if (expr.rfind("state.", 0) == 0 || expr == "state") {
    Cursor c;
    c.kind = Cursor::Kind::Constant;
    c.constant = state();
    if (!navigateAll(c, splitDots(expr), 1, error)) return false;
    value = readCursor(c);
    return true;
  }
  Cursor c;
  if (!locate(expr, c, error)) return false;
  value = readCursor(c);
  return true;
}

bool Driver::assign(const std::string& expr, const Json& value, ExprError& error) {
  Cursor c;
  if (!locate(expr, c, error)) return false;
  std::string message;
  if (!writeCursor(c, value, message)) return fail(error, ErrorKind::Usage, message);
  return true;
}

}  // namespace bd

namespace bd {

bool Driver::evaluate(const std::string& expr, Json& value, std::string& error) {
  ExprError e;
  const bool ok = evaluate(expr, value, e);
  if (!ok) error = e.message;
  return ok;
}

bool Driver::assign(const std::string& expr, const Json& value, std::string& error) {
  ExprError e;
  const bool ok = assign(expr, value, e);
  if (!ok) error = e.message;
  return ok;
}

}  // namespace bd
