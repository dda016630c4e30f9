#include "support/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/library.h"
#include "platform/paths.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/date_time.h"
#include "support/message_dialog.h"

namespace pt {
namespace {

namespace fs = std::filesystem;

// A failed encoding is reported as a non-fatal failure and the helper still returns 0, so the
// calling test goes on with that time.
double At(int y, int mo, int d, int h, int n, int s, int ms) {
  double t = 0;
  EXPECT_TRUE(TryEncodeDateTime({y, mo, d, h, n, s, ms}, t));
  return t;
}

// Binary mode keeps CR LF as written. A file that cannot be opened reads as an empty string, so a
// comparison with expected text then fails instead of throwing.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A host folder of its own with PT_HOST_EXE pointing into it.
class ModuleLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run in parallel out of each other's
    // folders.
    dir_ = fs::temp_directory_path() /
           ("pt_log_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an interrupted run could carry old log lines
    // into this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("PT_HOST_EXE", (dir_ / "host.exe").string().c_str(), 1);
    unsetenv("LOGCLIENT_ANSWER");
    setenv("LOGCLIENT_TRACE", (dir_ / "trace.txt").string().c_str(), 1);
    // The module's own file name serves twice: as the key in the INI file and as the last part of
    // the log file name.
    module_ = ExtractFileName(GetModulePath());
  }
  void TearDown() override {
    // The log is closed first, while its folder and environment are still there.
    CloseModuleLog();
    unsetenv("PT_HOST_EXE");
    unsetenv("LOGCLIENT_TRACE");
    unsetenv("LOGCLIENT_ANSWER");
    // One test takes write permission away from the folder; without this its contents could not be
    // deleted.
    chmod(dir_.string().c_str(), 0755);
    fs::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before a test opens the log.
  void WriteIni(const std::string& value) {
    std::ofstream(dir_ / "host.ini") << "[Debug]\r\n" << module_ << "=" << value << "\r\n";
  }
  // An empty variant takes the library straight from the fixtures folder, while "partial" takes it
  // from that subfolder.
  void CopyClient(const std::string& variant) {
    fs::copy_file(fs::path(PT_BUILD_DIR) / "fixtures" / variant / PlatformLibraryName("LogClient"),
                  dir_ / PlatformLibraryName("LogClient"));
  }
  // The prefix must bring its own underscore: day 2017_06_02, hour 10 and prefix ABC_ give
  // Logs/2017_06_02/ABC_10_<module>.log.
  fs::path LogFile(const std::string& day, const std::string& hour,
                   const std::string& prefix = "") {
    return dir_ / "Logs" / day / (prefix + hour + "_" + module_ + ".log");
  }
  fs::path dir_;
  std::string module_;
};

TEST_F(ModuleLogTest, TimedLineGoesToTheHourFile) {
  ScopedFakeClock clock(At(2017, 3, 3, 9, 7, 5, 42));
  OpenModuleLog();
  ASSERT_NE(GetModuleLog(), nullptr);
  EXPECT_TRUE(LogMessage("hello"));
  EXPECT_EQ(ReadFile(LogFile("2017_03_03", "09")), "09:07:05.042 hello\r\n");
  EXPECT_FALSE(GetModuleLog()->HasServer()) << "no INI file, no log server";
}

TEST_F(ModuleLogTest, NewFileEachHourAndPlainAndPrefixedWrites) {
  ScopedFakeClock clock(At(2017, 6, 2, 9, 59, 59, 0));
  OpenModuleLog();
  LogMessage("one");
  // One second later the hour changes from 09 to 10, so the next line must open a second file
  // without the log being reopened.
  clock.Set(At(2017, 6, 2, 10, 0, 0, 0));
  LogMessage("two");
  GetModuleLog()->Write("plain");
  // The caller passes ABC without an underscore, and the line lands in the ABC_ file alone, not in
  // the plain hour file as well.
  GetModuleLog()->WriteTimedTo("pre", "ABC");
  EXPECT_EQ(ReadFile(LogFile("2017_06_02", "09")), "09:59:59.000 one\r\n");
  EXPECT_EQ(ReadFile(LogFile("2017_06_02", "10")), "10:00:00.000 two\r\nplain\r\n");
  EXPECT_EQ(ReadFile(LogFile("2017_06_02", "10", "ABC_")), "10:00:00.000 pre\r\n");
}

TEST_F(ModuleLogTest, AQuestionNobodyCanAnswerIsLoggedWithItsAnswer) {
  ScopedFakeClock clock(At(2017, 3, 3, 9, 7, 5, 0));
  OpenModuleLog();
  EXPECT_EQ(MessageDialog(Utf8ToCp1251("Архивировать бланк?\r\nПродолжить?"), MsgDlgType::kWarning,
                          kMbOK | kMbCancel, 10, kMrCancel),
            kMrCancel);
  // CR and LF each become one blank, hence the two blanks in the expected text, so a question of
  // two lines stays one log line.
  EXPECT_EQ(ReadFile(LogFile("2017_03_03", "09")),
            "09:07:05.000 MessageDialog: no operator can answer, automatic answer 2: " +
                Utf8ToCp1251("Архивировать бланк?  Продолжить?") + "\r\n");
}

TEST_F(ModuleLogTest, LongLinesAreCut) {
  ScopedFakeClock clock(At(2020, 1, 1, 0, 0, 0, 0));
  OpenModuleLog();
  GetModuleLog()->Write(std::string(9000, 'x'));
  GetModuleLog()->Write(std::string(8189, 'y'));  // fits exactly with CR LF
  std::string text = ReadFile(LogFile("2020_01_01", "00"));
  // Text and CR LF together are cut at 8191 bytes. The 9000 bytes lose their line end too, so the
  // second line follows directly, while 8189 + 2 just fits.
  EXPECT_EQ(text, std::string(8191, 'x') + std::string(8189, 'y') + "\r\n");
}

TEST_F(ModuleLogTest, UnwritableFolderDropsLinesQuietly) {
  if (geteuid() == 0) {
    // root ignores permissions: make the Logs path a file instead.
    std::ofstream(dir_ / "Logs") << "not a folder";
  } else {
    // Read and search stay allowed, so only creating the Logs folder fails.
    chmod(dir_.string().c_str(), 0555);
  }
  ScopedFakeClock clock(At(2017, 3, 3, 9, 0, 0, 0));
  OpenModuleLog();
  ASSERT_NE(GetModuleLog(), nullptr);
  // LogMessage returns true although the line is lost; the failure shows only in the results of
  // WriteTo and Write below.
  EXPECT_TRUE(LogMessage("lost")) << "no error escapes";
  EXPECT_FALSE(GetModuleLog()->WriteTo("lost", "P"));
  EXPECT_FALSE(GetModuleLog()->Write("lost"));
}

TEST_F(ModuleLogTest, ServerTakesLines) {
  WriteIni("server:1");
  CopyClient("");
  setenv("LOGCLIENT_ANSWER", "1", 1);
  ScopedFakeClock clock(At(2017, 3, 3, 9, 0, 0, 0));
  OpenModuleLog();
  ASSERT_TRUE(GetModuleLog()->HasServer());
  EXPECT_TRUE(LogMessage("to server"));
  GetModuleLog()->WriteTo("plain", "PX");
  // Closing makes the client write its finalize entry, which the trace comparison below expects.
  CloseModuleLog();
  EXPECT_FALSE(fs::exists(dir_ / "Logs" / "2017_03_03")) << "the server took every line";
  EXPECT_EQ(ReadFile(dir_ / "trace.txt"),
            "init|server:1|500||\n"
            "timed|host.exe|" +
                module_ +
                "||to server\n"
                "plain|host.exe|" +
                module_ +
                "|PX|plain\n"
                "finalize||||\n");
}

TEST_F(ModuleLogTest, DeclinedLinesStillReachTheFile) {
  WriteIni("srv");
  CopyClient("");
  // With the answer 0 the client does not take the line, so it must appear in the file in the
  // usual timed form.
  setenv("LOGCLIENT_ANSWER", "0", 1);
  ScopedFakeClock clock(At(2017, 3, 3, 9, 0, 0, 0));
  OpenModuleLog();
  LogMessage("both");
  EXPECT_EQ(ReadFile(LogFile("2017_03_03", "09")), "09:00:00.000 both\r\n");
}

TEST_F(ModuleLogTest, ClientWithoutAllFunctionsIsNotUsed) {
  WriteIni("srv");
  CopyClient("partial");
  ScopedFakeClock clock(At(2017, 3, 3, 9, 0, 0, 0));
  OpenModuleLog();
  ASSERT_NE(GetModuleLog(), nullptr);
  EXPECT_FALSE(GetModuleLog()->HasServer());
  LogMessage("file only");
  EXPECT_EQ(ReadFile(LogFile("2017_03_03", "09")), "09:00:00.000 file only\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "trace.txt")) << "DLL_Initialize is never called";
}

TEST_F(ModuleLogTest, MissingClientLeavesTheFileLog) {
  WriteIni("srv");
  ScopedFakeClock clock(At(2017, 3, 3, 9, 0, 0, 0));
  OpenModuleLog();
  EXPECT_FALSE(GetModuleLog()->HasServer());
  LogMessage("x");
  EXPECT_TRUE(fs::exists(LogFile("2017_03_03", "09")));
}

// Runs without the fixture, so it closes any log itself before checking that LogMessage reports
// false.
TEST(ModuleLog, NoLogMeansFalse) {
  CloseModuleLog();
  EXPECT_FALSE(LogMessage("nowhere"));
}

TEST(ModuleLog, PatternQuotesTheFixedParts) {
  std::string d(1, kPathDelim);
  // Only YYYY, MM, DD and HH stand outside the quotes, so the letters of the path and module name
  // are not taken for date fields.
  EXPECT_EQ(ModuleLogPattern(d + "desk" + d, "pt_Incoming.so"), "\"" + d + "desk" + d + "Logs" + d +
                                                                    "\"YYYY\"_\"MM\"_\"DD\"" + d +
                                                                    "\"HH\"_pt_Incoming.so.log\"");
}

}  // namespace
}  // namespace pt
