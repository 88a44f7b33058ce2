// SPDX-License-Identifier: Apache-2.0
#include "nginx_process.h"

#include "net_fixtures.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#ifndef BD_SOURCE_DIR
// Runs a real nginx for the tests: it wraps the sample site in a configuration, opens the
// listening socket, spawns the program with it and polls until an HTTP answer comes. stop ends the
// process and then removes its folder; start calls it first, so one object has at most one server,
// and m_pid above 0 marks it as running. TestServer puts nginx and the services process behind one
// interface, chosen by kind. The fallback here looks for the sample site from the current
// directory.
#define BD_SOURCE_DIR "."
#endif

extern char** environ;

namespace bd::test {
namespace fs = std::filesystem;

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty, or the loop would not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

// A listening socket on 127.0.0.1 with the port the system picked, or -1.
int listenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  // The port stays 0, which asks the system for a free one; getsockname then tells which it was.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 511) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

// A successful connect proves little, since the socket is listening before nginx runs and the
// system queues connections. Only a reply counts, and its status does not matter, so /.probe need
// not exist.
bool answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  const std::string ask = "HEAD /.probe HTTP/1.0\r\n\r\n";
  ok = ok && ::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(ask.size());
  char buf[16] = {0};
  // One byte of buf is left untouched, so the text stays zero-terminated.
  ok = ok && ::recv(fd, buf, sizeof buf - 1, 0) > 0 && std::string(buf).rfind("HTTP/", 0) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

const char* serverName(ServerKind kind) { return kind == ServerKind::Nginx ? "nginx" : "busdriveServices"; }

bool TestServer::start(const fs::path& folder, std::string& error) {
  return kind == ServerKind::Nginx ? m_nginx.start(folder, error) : m_services.start(folder, error);
}
// Both are stopped whatever kind says, since kind is public and may have changed since start.
// address() does follow kind, so it must stay the same while a server runs.
void TestServer::stop() {
  m_nginx.stop();
  m_services.stop();
}
bool TestServer::running() const { return m_nginx.running() || m_services.running(); }
std::string TestServer::address() const { return kind == ServerKind::Nginx ? m_nginx.address() : m_services.address(); }

fs::path NginxProcess::program() {
  std::error_code ec;
  for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx"})
    if (fs::is_regular_file(p, ec)) return p;
  return {};
}

std::string NginxProcess::errorLog() const { return m_dir.empty() ? std::string() : readFile(m_dir / "error.log"); }

bool NginxProcess::start(const fs::path& folder, std::string& error) {
  stop();
  const fs::path exe = program();
  // The comma expression sets the message and returns false; the early exits below use the same
  // form.
  if (exe.empty()) return error = "nginx is not installed (scripts/install-deps.sh installs it)", false;
  const std::string site = readFile(fs::path(BD_SOURCE_DIR) / "packaging" / "nginx" / "busdrive-services.conf");
  if (site.empty()) return error = "no sample site in packaging/nginx", false;
  int port = 0;
  const int listening = listenOnLoopback(port);
  if (listening < 0) return error = "cannot listen on loopback", false;

  // The count gives each start in this process its own folder, so several servers can run side by
  // side.
  static int made = 0;
  // From here on a failed start may leave the folder behind, with the log for errorLog(), until
  // stop or the destructor removes it.
  m_dir = freshFolder("nginx-" + std::to_string(++made));
  const std::string dir = m_dir.string();
  std::ostringstream conf;
  // As root, nginx's workers would become "nobody" and could not read the test's folder: they stay
  // the current user. As anyone else there is nobody to become.
  if (::geteuid() == 0) {
    const passwd* pw = ::getpwuid(::geteuid());
    const group* gr = ::getgrgid(::getegid());
    conf << "user " << (pw ? pw->pw_name : "root") << " " << (gr ? gr->gr_name : "root") << ";\n";
  }
  // "daemon off" keeps the spawned process as the master, so m_pid is the one to watch and to
  // signal. Temporary paths lie in the test's folder, where the current user may write. The served
  // folder is made absolute because nginx would resolve a relative one against its -p prefix.
  conf << "daemon off;\nmaster_process on;\nworker_processes 1;\npid " << dir << "/nginx.pid;\n"
       << "error_log " << dir << "/error.log warn;\n"
       << "events { worker_connections 512; }\n"
       << "http {\n  access_log off;\n  include /etc/nginx/mime.types;\n  types { application/x-ndjson jsonl; }\n"
       << "  default_type application/octet-stream;\n"
       << "  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir << "/proxy;\n"
       << "  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir << "/uwsgi;\n"
       << "  scgi_temp_path " << dir << "/scgi;\n"
       << replaced(replaced(site, "@ROOT@", fs::absolute(folder).string()), "@LISTEN@", "127.0.0.1:" + std::to_string(port))
       << "\n}\n";
  writeFile(m_dir / "nginx.conf", conf.str());
  std::error_code ec;
  fs::create_directories(folder / "crash-reports", ec);
  // replace sets exactly read, write and search for the owner and nothing for others, whatever the
  // umask gave.
  fs::permissions(folder / "crash-reports", fs::perms::owner_all, fs::perm_options::replace, ec);

  // The socket becomes nginx's descriptor 3, which NGINX="3;" tells it to use as its own.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, listening, 3);
  // argv holds bare pointers into these strings, so they must live until posix_spawn has returned.
  const std::string exeText = exe.string(), errorLogPath = dir + "/error.log", confPath = dir + "/nginx.conf";
  std::vector<char*> argv{const_cast<char*>(exeText.c_str()), const_cast<char*>("-e"), const_cast<char*>(errorLogPath.c_str()),
                          const_cast<char*>("-p"), const_cast<char*>(dir.c_str()), const_cast<char*>("-c"),
                          const_cast<char*>(confPath.c_str()), nullptr};
  std::vector<std::string> envText{"NGINX=3;"};
  // An inherited NGINX entry is left out, or the child would get the variable twice.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("NGINX=", 0) != 0) envText.emplace_back(*e);
  // Pointers are taken only once envText is complete, as its growth could move the strings.
  std::vector<char*> env;
  for (auto& e : envText) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exeText.c_str(), &actions, nullptr, argv.data(), env.data());
  // The child has its own copy of the socket by now. Closing ours means that connections are
  // refused once nginx has died, instead of waiting in a queue nobody serves.
  posix_spawn_file_actions_destroy(&actions);
  ::close(listening);
  if (rc != 0) return error = "cannot start nginx", false;
  m_pid = pid;
  // 200 tries with 25 ms between them, so about 5 s of waiting.
  for (int i = 0; i < 200; ++i) {
    if (answers(port)) {
      m_address = "http://127.0.0.1:" + std::to_string(port);
      return true;
    }
    int status = 0;
    // WNOHANG returns 0 while nginx still runs. Once it has ended, this call reaps it, and m_pid
    // is reset so that stop does not signal a number the system may have given to another process.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return error = "nginx stopped at once: " + errorLog(), false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // The log is read before stop, which deletes it with the folder.
  error = "nginx did not answer: " + errorLog();
  stop();
  return false;
}

void NginxProcess::stop() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGQUIT);  // graceful: the answers under way are finished
    int status = 0;
    // About 5 s are allowed for the graceful end; after that SIGKILL, which cannot be caught,
    // makes the blocking wait below finish.
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &status, 0);
      m_pid = -1;
    }
  }
  m_address.clear();
  std::error_code ec;
  // Removed only after the process has gone, as nginx keeps its log and temporary files there. An
  // object that was never started has no folder to remove.
  if (!m_dir.empty()) fs::remove_all(m_dir, ec);
  m_dir.clear();
}

}  // namespace bd::test
