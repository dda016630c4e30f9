// Runs the pt-host program of the build as a process of its own: its arguments, what it wrote and
// its exit code. Several may run at once (Start, then Wait).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace pt::host {

struct HostProcess {
  pid_t pid = -1;
  int exitCode = -1;
  std::filesystem::path out, err;

  std::string Out() const { return Read(out); }
  std::string Err() const { return Read(err); }
  std::string FirstErrLine() const {
    const std::string e = Err();
    return e.substr(0, e.find('\n'));
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

inline std::string HostProgram() {
  const char* dir = std::getenv("PT_BUILD_DIR");
  return std::string(dir != nullptr ? dir : PT_BUILD_DIR) + "/pt-host";
}

// Starts pt-host with `args`; its output goes to files in `dir` named after `tag`. With
// `closedStdout` its standard output is a pipe nobody reads (closed at once).
inline HostProcess StartHost(const std::vector<std::string>& args, const std::filesystem::path& dir,
                             const std::string& tag, bool closedStdout = false) {
  HostProcess p;
  p.out = dir / (tag + ".out");
  p.err = dir / (tag + ".err");
  std::vector<std::string> all = {HostProgram()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (closedStdout && pipe(pipeFds) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, p.out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, p.err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pipeFds[0] >= 0) {
    close(pipeFds[0]);  // nobody reads: the host's writes fail
    close(pipeFds[1]);
  }
  return p;
}

inline void WaitHost(HostProcess& p) {
  if (p.pid <= 0) return;
  int status = 0;
  if (waitpid(p.pid, &status, 0) == p.pid) {
    p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
}

inline HostProcess RunHost(const std::vector<std::string>& args, const std::filesystem::path& dir,
                           const std::string& tag = "host") {
  HostProcess p = StartHost(args, dir, tag);
  WaitHost(p);
  return p;
}

}  // namespace pt::host
