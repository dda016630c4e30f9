// The module as a guest in the host's process: a start and a stop (with the form shown between
// them) leave the host's C locale and environment as the host had them, print nothing on its
// stderr (Qt's own messages go to the module's log) and write nothing outside the log folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host_folder.h"
#include "link/harness.h"
#include "module_build.h"

extern char** environ;

namespace pt::host {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every regular file and folder below `root`, as paths relative to it.
std::set<std::string> EntriesUnder(const fs::path& root) {
  std::set<std::string> entries;
  if (!fs::exists(root)) return entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    entries.insert(fs::relative(e.path(), root).string());
  }
  return entries;
}

std::set<std::string> Environment() {
  std::set<std::string> all;
  for (char** e = environ; *e != nullptr; ++e) all.insert(*e);
  return all;
}

// The variables added ("+NAME=value") and gone ("-NAME=value") since `before`.
std::vector<std::string> EnvironmentChanges(const std::set<std::string>& before) {
  const std::set<std::string> now = Environment();
  std::vector<std::string> changes;
  for (const std::string& v : now) {
    if (before.count(v) == 0) changes.push_back("+" + v);
  }
  for (const std::string& v : before) {
    if (now.count(v) == 0) changes.push_back("-" + v);
  }
  return changes;
}

std::string Locale() {
  const char* current = std::setlocale(LC_ALL, nullptr);
  return current != nullptr ? current : "";
}

// Sets (or, with no value, unsets) environment variables for the test and puts them back after.
class TestEnvironment {
 public:
  void Set(const std::string& name, std::optional<std::string> value) {
    if (saved_.count(name) == 0) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  ~TestEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Sends what the process writes to fd 2 into a file until Stop.
class StderrCapture {
 public:
  explicit StderrCapture(fs::path file) : file_(std::move(file)) {
    fflush(stderr);
    saved_ = dup(2);
    const int fd = open(file_.string().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  std::string Stop() {
    if (saved_ >= 0) {
      fflush(stderr);
      dup2(saved_, 2);
      close(saved_);
      saved_ = -1;
    }
    return ReadFile(file_);
  }
  ~StderrCapture() { Stop(); }

 private:
  fs::path file_;
  int saved_ = -1;
};

class HostProcess : public ::testing::Test {
 protected:
  // The manners of the application the module makes for its windows.
  void SetUp() override {
    PT_SKIP_WITHOUT_WINDOWS();
    hostLocale_ = Locale();
  }
  void TearDown() override {
    if (!hostLocale_.empty()) std::setlocale(LC_ALL, hostLocale_.c_str());
  }

  std::string hostLocale_;
  HostFolder folder_;
};

// The locale the host set before the start is the one it has while the module runs; the one it
// set while the module ran is the one it has after the stop.
TEST_F(HostProcess, TheHostsLocaleIsKeptAtStartAndStop) {
  struct Case {
    const char* atStart;
    const char* whileRunning;
  };
  const Case cases[] = {
      {"C", "C.UTF-8"},
      {"C.UTF-8", "C"},
      {"C", nullptr},  // LC_NUMERIC alone changed while running: a mixed locale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atStart);
    ASSERT_NE(std::setlocale(LC_ALL, c.atStart), nullptr);
    const std::string atStart = Locale();
    Harness host;
    ASSERT_EQ(host.Initialize(), 1);
    EXPECT_EQ(Locale(), atStart);
    if (c.whileRunning != nullptr) {
      ASSERT_NE(std::setlocale(LC_ALL, c.whileRunning), nullptr);
    } else {
      ASSERT_NE(std::setlocale(LC_NUMERIC, "C.UTF-8"), nullptr);
    }
    const std::string whileRunning = Locale();
    ASSERT_NE(whileRunning, atStart);
    EXPECT_EQ(host.Finalize(), 1);
    EXPECT_EQ(Locale(), whileRunning);
  }
}

// A host with no display, no platform chosen, no XDG_RUNTIME_DIR and Qt's debug messages on: the
// module picks its platform, starts twice with its form shown, and the host's stderr stays empty,
// its environment as it was, and its home and temporary folders untouched; Qt's messages are in
// the module's log, the only thing written beside the host executable.
TEST_F(HostProcess, StartsPrintNothingChangeNothingAndWriteOnlyTheLog) {
  const fs::path root = folder_.Path() / "process";
  const fs::path home = root / "home";
  const fs::path tmp = root / "tmp";
  fs::create_directories(home);
  fs::create_directories(tmp);
  TestEnvironment env;
  env.Set("HOME", home.string());
  env.Set("TMPDIR", tmp.string());
  for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                           "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    env.Set(name, std::nullopt);
  }
  env.Set("QT_LOGGING_RULES", "*.debug=true");
  const std::set<std::string> before = Environment();
  const std::set<std::string> hostFiles = EntriesUnder(folder_.Path());

  StderrCapture capture(root / "stderr.txt");
  for (int round = 0; round < 2; ++round) {
    Harness host;
    ASSERT_EQ(host.Initialize(), 1);
    EXPECT_EQ(EnvironmentChanges(before), std::vector<std::string>{}) << "round " << round;
    const uint32_t blank = host.CreateBlank(100, 0);
    ASSERT_NE(blank, 0u);
    RecordBuilder show(PT_SIZE_BLANK_VALUE);
    show.I32(PT_M_BLANK_VALUE, 0);
    EXPECT_EQ(host.Send(blank, PT_MSG_BLANK_SHOW, show), 1);
    EXPECT_TRUE(host.FreeObject(blank));
    EXPECT_EQ(host.Finalize(), 1);
  }
  const std::string printed = capture.Stop();

  EXPECT_EQ(printed, "");
  EXPECT_EQ(EnvironmentChanges(before), std::vector<std::string>{});
  EXPECT_EQ(EntriesUnder(home), std::set<std::string>{});
  EXPECT_EQ(EntriesUnder(tmp), std::set<std::string>{});
  std::string log;
  for (const std::string& entry : EntriesUnder(folder_.Path())) {
    if (hostFiles.count(entry) != 0 || entry.rfind("process", 0) == 0) continue;
    EXPECT_EQ(entry.rfind("Logs", 0), 0u) << entry << " is outside the log folder";
    if (fs::is_regular_file(folder_.Path() / entry)) log += ReadFile(folder_.Path() / entry);
  }
  EXPECT_NE(log.find("Qt: "), std::string::npos) << "Qt's messages are in the log";
}

// Without XDG_RUNTIME_DIR the module gives Qt a runtime folder of its own inside the log folder
// while it starts: a start and a stop that log nothing take it away again, the log folder with
// it, and leave the host's folder as it was.
TEST_F(HostProcess, AStartThatLogsNothingLeavesNoLogFolder) {
  TestEnvironment env;
  for (const char* name :
       {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "QT_LOGGING_RULES"}) {
    env.Set(name, std::nullopt);
  }
  const std::set<std::string> before = EntriesUnder(folder_.Path());
  Harness host;
  ASSERT_EQ(host.Initialize(), 1);
  EXPECT_EQ(host.Finalize(), 1);
  EXPECT_EQ(folder_.LogText(), "");
  EXPECT_EQ(EntriesUnder(folder_.Path()), before);
}

}  // namespace
}  // namespace pt::host
