// SPDX-License-Identifier: Apache-2.0
#include "app/remote_commands.h"

#include "platform/device/device.h"
#include "platform/services/remote_services.h"

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace bd {
namespace {

using Json = Driver::Json;
using Reply = Driver::Reply;

// Registers the driver's "remote", "push" and "crash" commands and the "remote" state key. Each
// command handler checks its arguments, acts, and returns a reply with the outcome. The serve and
// stop forms share one server object, built on first use, and keep the services address in step
// with it. A push goes straight to the push service, while a crash happens in a forked child so
// that the driver survives to report it.
ServicesServerProcess& server() {
  static ServicesServerProcess s;
  return s;
}

// A token that reads as a JSON string yields its contents, so a quoted folder name may hold
// spaces; other tokens come back as typed.
std::string unquoted(const std::string& token) {
  const Json j = Driver::literal(token);
  return j.is_string() ? j.get<std::string>() : token;
}

Reply remoteCommand(const std::vector<std::string>& a) {
  if (a.size() == 2 && a[0] == "serve") {
    std::string error;
    const std::string folder = unquoted(a[1]);
    // The address changes only after a successful start, so a failed one leaves the previous
    // address in force.
    if (!server().start(folder, error)) return Reply::error(Driver::ErrorKind::Failed, "remote serve: " + error);
    ServicesAddress::setForThisRun(server().address());
    return Reply::ok({{"remote", "serve"}, {"address", server().address()}, {"folder", folder}});
  }
  if (a.size() == 1 && a[0] == "stop") {
    server().stop();
    // The override is cleared before the reply is built, so base() gives the address in force
    // afterwards.
    ServicesAddress::setForThisRun(std::nullopt);
    return Reply::ok({{"remote", "stop"}, {"address", ServicesAddress::base()}});
  }
  return Reply::usage();
}

Reply pushCommand(const std::string& rest) {
  if (rest.empty()) return Reply::usage();
  // With exceptions turned off, text that is not JSON gives a discarded value. That is no object,
  // so it falls through to the plain notification, as does a bare number such as 42.
  const Json j = Json::parse(rest, nullptr, false);
  PushMessage m;
  if (j.is_object()) {
    m = pushMessageFromJson(j);
  } else {
    m.from = "/topics/all";
    m.notification = PushNotification{"Busdrive", unquoted(rest), std::nullopt};
  }
  PushService::get().deliver(m);
  return Reply::ok({{"push", m.notification ? m.notification->body : std::string()}, {"from", m.from}});
}

Reply crashCommand(const std::vector<std::string>& a) {
  static const std::map<std::string, int> signals = {
      {"segv", SIGSEGV}, {"bus", SIGBUS}, {"ill", SIGILL}, {"fpe", SIGFPE}, {"abort", SIGABRT}};
  const std::string name = a.empty() ? "segv" : a[0];
  const auto it = signals.find(name);
  // Bad arguments are turned away before the handlers are installed or a process is forked.
  if (a.size() > 1 || it == signals.end()) return Reply::usage();
  // Everything the handler needs is set up here; the child only faults.
  CrashReporter::install(Device::dataDirectory());
  // Counted before the fork, so a report left by an earlier run is not taken for this one: 2
  // before and 3 after means one was written.
  const std::size_t before = CrashReporter::pendingReports(Device::dataDirectory()).size();
  const pid_t child = ::fork();
  if (child < 0) return Reply::error(Driver::ErrorKind::Failed, "crash: cannot start a child process");
  // The child must not return into the driver. If raise comes back, _exit ends it without running
  // the destructors of objects copied from the parent.
  if (child == 0) {
    ::raise(it->second);
    ::_exit(0);
  }
  int status = 0;
  // A signal arriving in the parent can interrupt the wait, which is then repeated. The second
  // count must follow the child's end.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const std::size_t after = CrashReporter::pendingReports(Device::dataDirectory()).size();
  return Reply::ok({{"crash", name},
                    {"signal", WIFSIGNALED(status) ? WTERMSIG(status) : 0},
                    {"reportWritten", after > before}});
}

}  // namespace

void addRemoteCommands(Driver& d) {
  d.addCommand({"remote", "remote serve DIR | remote stop",
                "start the services server on loopback over DIR for this run and point the game at it / stop it",
                [](const Driver::Args& a, const std::string&) { return remoteCommand(a); }});
  d.addCommand({"push", "push TEXT", "deliver a push message (TEXT, or a message as a JSON object)",
                [](const Driver::Args&, const std::string& rest) { return pushCommand(rest); }});
  d.addCommand({"crash", "crash [segv|bus|ill|fpe|abort]",
                "a deliberate fault in a child process, which leaves a crash report for the next start",
                [](const Driver::Args& a, const std::string&) { return crashCommand(a); }});
  d.addStateKey("remote", [] {
    const ConfigInfo& info = RemoteConfigService::get().info();
    return Json{{"server", ServicesAddress::base()},
                {"lastFetchStatus", static_cast<int>(info.lastFetchStatus)},
                {"lastFetchFailureReason", static_cast<int>(info.lastFetchFailureReason)},
                {"throttledEndTime", info.throttledEndTime},
                {"fetchTime", info.fetchTime},
                {"pushMessages", PushService::get().messagesFromServer()}};
  });
}

}  // namespace bd
