// Starting, working and stopping under faults of the host and of the machine: a host that frees
// every object from inside every request, a log folder that cannot be written, a settings file
// that is a folder or binary garbage. The module starts, keeps working and stops; it never
// crashes. (A thousand starts and stops with the heap measured flat: restart_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host_folder.h"
#include "link/harness.h"
#include "link/request_codes.h"

namespace pt::host {
namespace {

namespace fs = std::filesystem;

// The blank commands with the records they take (13 bytes unless named).
struct Command {
  int32_t code;
  size_t size;
};
constexpr Command kCommands[] = {
    {PT_MSG_BLANK_SAVE, 4096},
    {PT_MSG_BLANK_CAN_CLOSE, 13},
    {PT_MSG_BLANK_ATTACH_CALL, 13},
    {PT_MSG_BLANK_CAN_PROCEED, 13},
    {PT_MSG_BLANK_DIAL_START, 13},
    {PT_MSG_BLANK_DIAL_END, 13},
    {PT_MSG_BLANK_CAN_START_TALK, 13},
    {PT_MSG_BLANK_TALK_START, 13},
    {PT_MSG_BLANK_TALK_CONTINUE, 13},
    {PT_MSG_BLANK_CHECK_TALK_LIMIT, 13},
    {PT_MSG_BLANK_TALK_END, PT_SIZE_BLANK_TALK_END},
    {PT_MSG_BLANK_SHOW, 13},
    {PT_MSG_BLANK_GET_DIAL_LIST, PT_SIZE_BLANK_GET_DIAL_LIST},
    {PT_MSG_BLANK_TRANSLATE_NUMBER, PT_SIZE_BLANK_TRANSLATE_NUMBER},
    {PT_MSG_BLANK_GET_CAPTION, PT_SIZE_BLANK_GET_CAPTION},
    {PT_MSG_BLANK_GET_PARTY_INFO, PT_SIZE_BLANK_GET_PARTY_INFO},
    {PT_MSG_BLANK_ARCHIVATE, 13},
    {PT_MSG_BLANK_ANNULATE, 13},
    {PT_MSG_BLANK_POSTPONE, 13},
    {PT_MSG_BLANK_RELEASE_FORM, 13},
};

constexpr uint32_t kSession = 1, kCallA = 0x101, kConnection = 0x201;

// A blank made, worked through every command and freed; answers whether it was made.
bool WorkOneOrder(Harness& host, uint32_t order) {
  const uint32_t blank = host.CreateBlank(order, kSession);
  if (blank == 0) return false;
  for (const Command& c : kCommands) {
    RecordBuilder r(c.size);
    if (c.code == PT_MSG_BLANK_SAVE) r.I32(PT_M_BLANK_SAVE_LENGTH, int32_t(c.size) - 13);
    if (c.code == PT_MSG_BLANK_ATTACH_CALL) r.I32(PT_M_BLANK_VALUE, kCallA);
    if (c.code == PT_MSG_BLANK_GET_DIAL_LIST) r.U8(PT_M_BLANK_GET_DIAL_LIST_PARTY, 'B');
    int32_t rc = -1;
    host.Send(blank, c.code, r, &rc);
    EXPECT_NE(rc, -1) << std::hex << c.code;
  }
  host.FreeObject(blank);
  return true;
}

// The hour's log file of the module beside the host executable, if any was written.
bool LogWritten(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder / "Logs", ec)) return false;
  for (const auto& e : fs::recursive_directory_iterator(folder / "Logs", ec)) {
    if (e.is_regular_file() && e.file_size() > 0) return true;
  }
  return false;
}

class StartUnderFaults : public ::testing::Test {
 protected:
  // Starts the module, works orders, stops, and starts and stops once more.
  void StartWorkStop(Harness& host) {
    int32_t rc = -1;
    ASSERT_EQ(host.Initialize(&rc), 1);
    EXPECT_EQ(rc, PT_RC_OK);
    for (uint32_t order = 10; order < 13; ++order) EXPECT_TRUE(WorkOneOrder(host, order));
    ASSERT_EQ(host.Finalize(&rc), 1);
    EXPECT_EQ(rc, PT_RC_OK);
    ASSERT_EQ(host.Initialize(&rc), 1);
    EXPECT_TRUE(WorkOneOrder(host, 20));
    ASSERT_EQ(host.Finalize(&rc), 1);
  }
  HostFolder folder_;
};

TEST_F(StartUnderFaults, AHostThatFreesEveryObjectInsideEveryRequest) {
  Harness host;
  std::vector<uint32_t> blanks;
  int frees = 0;
  for (int32_t code : kHostRequestCodes) {
    host.On(code, [&host, &blanks, &frees, code](uint32_t handle, uint8_t* record) {
      // Every blank the host knows, the handle asked about, and its session, calls and
      // connection: all freed before it answers.
      for (uint32_t b : blanks) frees += host.FreeObject(b) ? 1 : 0;
      for (uint32_t h : {handle, kSession, kCallA, kConnection}) {
        if (h != 0) frees += host.FreeObject(h) ? 1 : 0;
      }
      if (record == nullptr) return true;
      // Handles it answers are those just freed.
      if (code == PT_REQ_GET_SESSION) WriteI32(record + PT_R_VALUE, kSession);
      if (code == PT_REQ_BLANK_GET_CALL) WriteI32(record + PT_R_BLANK_GET_CALL_HANDLE, kCallA);
      if (code == PT_REQ_BLANK_GET_CONNECTION) WriteI32(record + PT_R_VALUE, kConnection);
      return true;
    });
  }
  int32_t rc = -1;
  ASSERT_EQ(host.Initialize(&rc), 1);
  for (uint32_t order = 10; order < 20; ++order) {
    const uint32_t blank = host.CreateBlank(order, kSession);
    if (blank == 0) continue;
    blanks.push_back(blank);
    for (const Command& c : kCommands) {
      RecordBuilder r(c.size);
      if (c.code == PT_MSG_BLANK_SAVE) r.I32(PT_M_BLANK_SAVE_LENGTH, int32_t(c.size) - 13);
      if (c.code == PT_MSG_BLANK_ATTACH_CALL) r.I32(PT_M_BLANK_VALUE, kCallA);
      // Freed blanks answer that they are not there; the live one runs the command.
      host.Send(blank, c.code, r, &rc);
      EXPECT_TRUE(rc == PT_RC_OK || rc == PT_RC_NO_OBJECT || rc == PT_RC_FAILED)
          << std::hex << c.code << ": " << std::dec << rc;
    }
  }
  EXPECT_GT(frees, 0) << "the host freed objects from inside its requests";
  EXPECT_FALSE(host.RequestsWith(PT_REQ_BLANK_GET_ORDER_NUMBER).empty());
  ASSERT_EQ(host.Finalize(&rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
  // The module starts again with a well-behaved host.
  for (int32_t code : kHostRequestCodes) host.Off(code);
  blanks.clear();
  ASSERT_EQ(host.Initialize(&rc), 1);
  EXPECT_TRUE(WorkOneOrder(host, 30));
  ASSERT_EQ(host.Finalize(&rc), 1);
}

TEST_F(StartUnderFaults, ALogFolderThatCannotBeWritten) {
  // "Logs" is a file: neither the day's folder nor the log file can be made under it.
  std::ofstream(folder_.Path() / "Logs") << "not a folder";
  Harness host;
  StartWorkStop(host);
  EXPECT_TRUE(fs::is_regular_file(folder_.Path() / "Logs"));
}

TEST_F(StartUnderFaults, ASettingsFileThatIsAFolderOrBinaryGarbage) {
  std::mt19937 rng(7);
  std::string garbage(4096, '\0');
  for (char& c : garbage) c = static_cast<char>(rng());
  const fs::path ini = folder_.Path() / "host.ini";
  const fs::path language = folder_.Path() / "garbage.lng";
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a folder", [&] { fs::create_directories(ini / "inside"); }},
      {"binary garbage", [&] { std::ofstream(ini, std::ios::binary) << garbage; }},
      {"garbage with sections",
       [&] {
         std::ofstream(ini, std::ios::binary)
             << garbage << "\n[Debug]\npt_Incoming.so=" << garbage.substr(0, 200)
             << "\n[Language]\nFile=" << garbage.substr(100, 50) << "\n";
       }},
      {"a language file that is a folder",
       [&] {
         fs::create_directories(language);
         std::ofstream(ini) << "[Language]\nFile=garbage.lng\n";
       }},
      {"a language file of garbage",
       [&] {
         std::ofstream(language, std::ios::binary)
             << "[Common]\nCharSet=128\n[Messages]\n0050=" << garbage;
         std::ofstream(ini) << "[Language]\nFile=garbage.lng\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(ini, ignored);
    fs::remove_all(language, ignored);
    fs::remove_all(folder_.Path() / "Logs", ignored);
    c.make();
    Harness host;
    ASSERT_NO_FATAL_FAILURE(StartWorkStop(host));
    // The module still reports what it does: its log is written.
    EXPECT_TRUE(LogWritten(folder_.Path()));
  }
}

}  // namespace
}  // namespace pt::host
