// SPDX-License-Identifier: Apache-2.0
// The extras at the command line and in the driver: `busdrive --export FILE` / `--import FILE`,
// the driver's `progress export|import FILE`, and the state keys `rumble` (the gamepad rumbles
// asked for) and `bestTime` (the level's best time on the chosen difficulty).
#include "app/app.h"

#include "platform/core/log.h"
#include "platform/input/game/key_bindings.h"
#include "platform/input/rumble.h"
#include "platform/store/settings_store.h"
#include "progress/best_times.h"
#include "progress/data_storage.h"
#include "progress/progress_transfer.h"

#include <iostream>

namespace bd {

namespace {

using Json = Driver::Json;
using Reply = Driver::Reply;

// A file argument: plain, or a JSON string for a path with blanks.
std::string fileArgument(const std::string& a) {
  const Json j = Driver::literal(a);
  return j.is_string() ? j.get<std::string>() : a;
}

Reply progress(const Driver::Args& a) {
  if (a.size() != 2 || (a[0] != "export" && a[0] != "import")) return Reply::usage();
  const std::string file = fileArgument(a[1]);
  const progress_transfer::Result r =
      a[0] == "export" ? progress_transfer::exportTo(file) : progress_transfer::importFrom(file);
  // An imported progress brings its own driving keys.
  if (r.ok && a[0] == "import") {
    KeyBindings::current().load(SettingsStore::instance());
    KeyBindings::changed();
  }
  Json body{{"progress", a[0]}, {"ok", r.ok}, {"message", Driver::excerpt(r.message)}, {"values", r.values}};
  if (!r.backup.empty()) body["backup"] = r.backup.string();
  return Reply::ok(body);
}

}  // namespace

int App::transferProgress() {
  log::setEcho(false);  // the outcome is said once, below
  if (!openData()) return 2;
  const bool exporting = !m_options.exportFile.empty();
  const progress_transfer::Result r = exporting ? progress_transfer::exportTo(m_options.exportFile)
                                                : progress_transfer::importFrom(m_options.importFile);
  SettingsStore::instance().close();
  (r.ok ? std::cout : std::cerr) << "busdrive: " << r.message << "\n";
  return r.ok ? 0 : 1;
}

void addExtrasCommands(Driver& d) {
  d.addCommand({"progress", "progress export|import FILE",
                "export the whole progress to FILE, or import it from FILE once all of it is checked (the progress "
                "before is kept as a backup)",
                [](const Driver::Args& a, const std::string&) { return progress(a); }});
  d.addStateKey("rumble", [] {
    const Rumble::Request last = Rumble::last();
    return Json{{"count", Rumble::count()}, {"strength", last.strength}, {"seconds", last.seconds}};
  });
  d.addStateKey("bestTime", []() -> Json {
    const float t = best_times::get(DataStorage::current_level, best_times::currentRunClass());
    return t > 0.0f ? Json(t) : Json(nullptr);
  });
}

}  // namespace bd
