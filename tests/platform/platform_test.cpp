/*
 * Checks the platform layer: file paths, INI reading, loading of shared libraries and the timer
 * port. The path, INI and library tests work on literal values, the process environment, a
 * temporary folder and a fixture library. The timer tests replace the port behind TimerPort with
 * one whose time moves when Advance is called, so they do not wait.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/ini_file.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/timer.h"

#include <string>
#include <vector>

namespace pt {
namespace {

// This program's file name as the system reports it.
#ifdef _WIN32
constexpr const char* kProgramFile = "test_platform.exe";
#else
constexpr const char* kProgramFile = "test_platform";
#endif

TEST(Paths, SplitAndChange) {
  const std::string d(1, kPathDelim);
  struct Case {
    std::string path, folder, name, ini;
  } cases[] = {
      {d + "desk" + d + "host.exe", d + "desk" + d, "host.exe", d + "desk" + d + "host.ini"},
      {"host", "", "host", "host.ini"},
      {d + "a.b" + d + "host", d + "a.b" + d, "host", d + "a.b" + d + "host.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ChangeFileExt(c.path, ".ini"), c.ini);
  }
}

TEST(Paths, HostExeFromEnvironment) {
  setenv("PT_HOST_EXE", "/x/y/host.exe", 1);
  EXPECT_EQ(HostExePath(), "/x/y/host.exe");
  // With the variable removed, the path falls back to the running program, which here is the test
  // itself.
  unsetenv("PT_HOST_EXE");
  EXPECT_EQ(ExtractFileName(HostExePath()), kProgramFile);
}

TEST(Paths, ForceDirectories) {
  // The process id keeps parallel runs from sharing a folder.
  auto base = std::filesystem::temp_directory_path() / ("pt_dirs_" + std::to_string(getpid()));
  std::string deep = (base / "a" / "b" / "c").string();
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(ForceDirectories(deep)) << "existing folders are fine";
  EXPECT_FALSE(ForceDirectories(""));
  std::filesystem::remove_all(base);
}

TEST(IniFile, SectionsAndKeysIgnoreCase) {
  // The text mixes both line endings and puts spaces around a value that itself contains a colon;
  // the value must come back as "server:7".
  IniFile ini = IniFile::FromText(
      "; comment\r\n[Debug]\r\npt_Incoming.so = server:7 \r\nother=1\n[Lang]\nFile=ru.lng\n");
  EXPECT_EQ(ini.ReadString("debug", "PT_INCOMING.SO", ""), "server:7");
  EXPECT_EQ(ini.ReadString("Debug", "missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Lang", "file", ""), "ru.lng");
  EXPECT_EQ(ini.ReadString("Other", "file", "none"), "none");
  EXPECT_TRUE(ini.SectionExists("LANG"));
  EXPECT_EQ(ini.ReadSection("debug").size(), 2u);
  // A file that cannot be found behaves like an empty one and yields the default.
  EXPECT_EQ(IniFile("/nonexistent/x.ini").ReadString("Debug", "x", "d"), "d");
}

TEST(Library, LoadsAndFindsFunctions) {
  std::string path = std::string(PT_BUILD_DIR) + "/fixtures/" + PlatformLibraryName("LogClient");
  LibraryHandle lib = LoadLibraryFile(path);
  ASSERT_NE(lib, nullptr);
  EXPECT_NE(GetLibraryFunction(lib, "DLL_Initialize"), nullptr);
  EXPECT_EQ(GetLibraryFunction(lib, "NoSuchFunction"), nullptr);
  FreeLibraryFile(lib);
  EXPECT_EQ(LoadLibraryFile("/nonexistent/lib.so"), nullptr);
  EXPECT_EQ(GetLibraryFunction(nullptr, "x"), nullptr);
  // The platform code is linked into the test program, so the module path names that program.
  EXPECT_EQ(ExtractFileName(GetModulePath()), kProgramFile);
}

}  // namespace
}  // namespace pt

namespace pt {
namespace {

TEST(ManualTimerPort, TicksFallDueInOrderAndStopFromInsideATick) {
  ScopedManualTimers timers;
  std::vector<std::string> seen;
  int32_t countdown = 3;
  int32_t second = 0;
  // The lambda captures second by reference because the timer's id is not known until StartTimer
  // returns; ticks run from Advance, by which time it is set.
  second = TimerPort().StartTimer(1000, [&] {
    seen.push_back("s" + std::to_string(timers.Elapsed()));
    if (--countdown == 0) TimerPort().StopTimer(second);
  });
  TimerPort().StartTimer(1500, [&] { seen.push_back("h" + std::to_string(timers.Elapsed())); });
  timers.Advance(999);
  EXPECT_TRUE(seen.empty());
  // 999 + 3501 = 4500, so a tick due exactly at the end still runs. At 3000 both timers are due,
  // and the one started first goes first.
  timers.Advance(3501);
  EXPECT_EQ(seen, (std::vector<std::string>{"s1000", "h1500", "s2000", "s3000", "h3000", "h4500"}));
  EXPECT_EQ(timers.Running(), 1u) << "the countdown stopped itself";
}

TEST(ManualTimerPort, ScopedPortRestoresThePreviousOne) {
  tTimerPort* outer = &TimerPort();
  {
    ScopedManualTimers timers;
    // The scoped object is itself the port, so comparing addresses shows which one is installed.
    EXPECT_EQ(&TimerPort(), &timers);
  }
  EXPECT_EQ(&TimerPort(), outer);
}

}  // namespace
}  // namespace pt
