// Starting and stopping the module through its exports, as a host does.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "host_folder.h"
#include "link/harness.h"
#include "support/cp1251.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pt::host {
namespace {

namespace fs = std::filesystem;

// Every boundary test runs with the host executable in a folder of its own,
// so the module's log lands there.
class Boundary : public ::testing::Test {
 protected:
  // Every line the module logged, from every hour file.
  std::string LogText() const {
    // The text is gathered as raw bytes, so the tests below search it with strings converted to
    // Windows-1251.
    std::string all;
    // A recursive iterator over a missing folder throws, so an absent log folder is answered as an
    // empty text instead.
    if (!fs::exists(folder_.Path() / "Logs")) return all;
    for (const auto& e : fs::recursive_directory_iterator(folder_.Path() / "Logs")) {
      if (!e.is_regular_file()) continue;
      // Binary mode keeps the line ends as they were written; the leftovers test looks for an
      // exact "\r\n".
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      all += s.str();
    }
    return all;
  }
  // As a fixture member this outlives the Harness that a test makes in its body, so the folder
  // still exists while that Harness is destroyed.
  HostFolder folder_;
};

TEST_F(Boundary, InitializeAnswersTypeAndName) {
  Harness host;
  int32_t rc = -1;
  EXPECT_EQ(host.Initialize(&rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
  EXPECT_EQ(host.TypeId(), 3);
  ASSERT_NE(host.TypeName(), nullptr);
  // The literal is UTF-8 in this source while the module answers single-byte text, hence the
  // conversion. Building a std::string compares the characters and not the pointers.
  EXPECT_EQ(std::string(host.TypeName()), Utf8ToCp1251("Входящий"));
  EXPECT_EQ(host.Finalize(&rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
}

TEST_F(Boundary, NullPointersNeverCrash) {
  Harness host;
  const char* name = nullptr;
  int32_t id = 0, rc = -1;
  // The raw export is called here, past the harness, so that null can stand in for one pointer at
  // a time. Without a place for the type id the start fails and the result code and the log both
  // say so; without a place for the name it fails as well. With both given it succeeds, even
  // though the last two arguments are null.
  EXPECT_EQ(host.Library().Initialize(1, nullptr, &name, nullptr, &rc), 0);
  EXPECT_EQ(rc, PT_RC_EXCEPTION);
  EXPECT_NE(LogText().find("PT_Initialize -> FAIL Message:"), std::string::npos);
  // A stop after a refused start still answers 1, and it accepts a null result pointer.
  EXPECT_EQ(host.Library().Finalize(nullptr), 1);
  EXPECT_EQ(host.Library().Initialize(1, &id, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(host.Library().Finalize(&rc), 1);
  EXPECT_EQ(host.Library().Initialize(1, &id, &name, nullptr, nullptr), 1);
  // The module is running at this point, so the 0 comes from the missing record and not from a
  // stopped module.
  EXPECT_EQ(host.Send(0, PT_MSG_GET_TYPE_OPTION, nullptr, nullptr), 0);
  EXPECT_EQ(host.Library().Finalize(nullptr), 1);
}

TEST_F(Boundary, SecondInitializeIsRefused) {
  Harness host;
  ASSERT_EQ(host.Initialize(), 1);
  // This blank is the probe for the last check: had the refused start replaced the running
  // registry, its handle would no longer be found.
  uint32_t blank = host.CreateBlank(10, 1);
  ASSERT_NE(blank, 0u);
  int32_t rc = -1;
  EXPECT_EQ(host.Initialize(&rc), 0);
  EXPECT_EQ(rc, PT_RC_FAILED);
  EXPECT_TRUE(host.FreeObject(blank)) << "the running module is untouched";
}

TEST_F(Boundary, MessagesOutsideTheRunningModuleFailCleanly) {
  Harness host;
  // Round 0 sees a module that has just been loaded, round 1 one that has been through a full
  // start and stop. Both must give the same refusals.
  for (int round = 0; round < 2; ++round) {
    int32_t rc = -1;
    EXPECT_EQ(host.Send(0x80000001u, PT_MSG_FREE_OBJECT, nullptr, &rc), 0);
    EXPECT_EQ(rc, PT_RC_FAILED);
    RecordBuilder create(PT_SIZE_CREATE_BLANK);
    create.I32(PT_M_CREATE_BLANK_KEY_LO, 1);
    EXPECT_EQ(host.Send(0, PT_MSG_CREATE_BLANK, create, &rc), 0);
    EXPECT_EQ(rc, PT_RC_CREATE_FAILED);
    // The failure of a creation is reported twice, through the result pointer and inside the
    // record, and the two codes must agree.
    EXPECT_EQ(create.ResultCode(), PT_RC_CREATE_FAILED);
    EXPECT_EQ(host.Send(0, PT_MSG_HIDE_FORM, nullptr, &rc), 0);
    EXPECT_EQ(rc, PT_RC_HIDE_FAILED);
    // Start and stop, then the same again: stopped is like loaded.
    ASSERT_EQ(host.Initialize(), 1);
    ASSERT_EQ(host.Finalize(), 1);
  }
}

TEST_F(Boundary, FinalizeFreesAndCountsLeftovers) {
  Harness host;
  ASSERT_EQ(host.Initialize(), 1);
  // Both blanks are left unfreed on purpose. The stop must still succeed and log a count of 2; the
  // line end in the searched text keeps "2" from matching the start of a longer number such as 20.
  EXPECT_NE(host.CreateBlank(10, 1), 0u);
  EXPECT_NE(host.CreateBlank(11, 1), 0u);
  int32_t rc = -1;
  EXPECT_EQ(host.Finalize(&rc), 1);
  EXPECT_NE(LogText().find(Utf8ToCp1251("Зависших объектов: 2") + "\r\n"), std::string::npos)
      << LogText();
}

TEST_F(Boundary, ObjectsFreedAtStopCannotReachTheHost) {
  Harness host;
  ASSERT_EQ(host.Initialize(), 1);
  // The answer has to be in place before the attach message is sent, because the module asks for
  // the party while it handles that message.
  host.On(PT_REQ_CALL_GET_PARTY, [](uint32_t, uint8_t* r) {
    r[PT_R_VALUE] = 'A';
    return true;
  });
  // Attaching party A makes the blank select the call in its session, so the
  // module now keeps an object for session 7.
  uint32_t blank = host.CreateBlank(10, 7);
  RecordBuilder attach(PT_SIZE_BLANK_VALUE);
  attach.I32(PT_M_BLANK_VALUE, 501);
  ASSERT_EQ(host.Send(blank, PT_MSG_BLANK_ATTACH_CALL, attach), 1);
  // This shows that the blank really selected the call in its session. Without it, the silence
  // checked after the stop would prove nothing.
  ASSERT_FALSE(host.RequestsWith(PT_REQ_SESSION_SELECT_CALL).empty());
  // Freed while running, a session tells the host; freed at stop, it cannot.
  uint32_t other = host.CreateBlank(11, 8);
  host.On(PT_REQ_CALL_GET_PARTY, [](uint32_t, uint8_t* r) {
    r[PT_R_VALUE] = 'A';
    return true;
  });
  RecordBuilder attachOther(PT_SIZE_BLANK_VALUE);
  attachOther.I32(PT_M_BLANK_VALUE, 502);
  ASSERT_EQ(host.Send(other, PT_MSG_BLANK_ATTACH_CALL, attachOther), 1);
  // Session 8 is the control case: freed while the module runs, it must send exactly one release
  // request carrying its own handle, 8. Session 7 stays behind for the stop.
  EXPECT_TRUE(host.FreeObject(8));
  ASSERT_EQ(host.RequestsWith(PT_REQ_SESSION_RELEASE).size(), 1u);
  EXPECT_EQ(host.RequestsWith(PT_REQ_SESSION_RELEASE)[0]->handle, 8u);
  // The requests so far are dropped, so the emptiness checked below speaks for the stop alone.
  host.ClearRequests();
  EXPECT_EQ(host.Finalize(), 1);
  EXPECT_TRUE(host.requests.empty()) << "the callback is gone before the objects are freed";
  // The searched text ends before the number: this test needs to know that objects were left over,
  // not how many.
  EXPECT_NE(LogText().find(Utf8ToCp1251("Зависших объектов: ")), std::string::npos);
}

TEST_F(Boundary, RestartAfterFinalize) {
  Harness host;
  ASSERT_EQ(host.Initialize(), 1);
  uint32_t first = host.CreateBlank(10, 1);
  ASSERT_EQ(host.Finalize(), 1);
  ASSERT_EQ(host.Initialize(), 1);
  // The old handle is tried before a new blank is made, so a handle number given out again cannot
  // blur the result.
  EXPECT_FALSE(host.FreeObject(first)) << "the new registry starts empty";
  EXPECT_NE(host.CreateBlank(10, 1), 0u);
}

#ifdef _WIN32
// The names of the DLL's export table.
std::set<std::string> ExportedFunctions(const std::string& path) {
  std::set<std::string> names;
  // The handle LoadLibraryA returns is the address at which the image is mapped. The headers start
  // there, and the table addresses read below are offsets from it.
  const auto* base = reinterpret_cast<const uint8_t*>(LoadLibraryA(path.c_str()));
  if (base == nullptr) return names;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // A size of zero means the image has no export table, and the set stays empty.
  if (dir.Size != 0) {
    const auto* exports =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
      names.insert(reinterpret_cast<const char*>(base + nameRvas[i]));
  }
  // The names have been copied into the set by now; the pointers into the image are invalid once
  // it is unloaded.
  FreeLibrary(reinterpret_cast<HMODULE>(const_cast<uint8_t*>(base)));
  return names;
}
#else
// The functions the shared library defines, as nm lists them.
std::set<std::string> ExportedFunctions(const std::string& path) {
  std::set<std::string> functions;
  std::string cmd = "nm -D --defined-only " + path;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return functions;
  char line[512];
  while (fgets(line, sizeof line, p) != nullptr) {
    std::istringstream in(line);
    // A line of nm reads as address, type and name: "0000000000001139 T PT_Finalize" gives type
    // "T", a global symbol in the code section. Data and weak symbols carry other letters and are
    // passed over.
    std::string addr, type, name;
    in >> addr >> type >> name;
    if (type == "T") functions.insert(name);
  }
  pclose(p);
  return functions;
}
#endif

TEST_F(Boundary, OnlyTheDocumentedFunctionsAreExported) {
  // Comparing whole sets catches an export too many as well as a missing one. A library that could
  // not be read gives an empty set and fails too.
  EXPECT_EQ(ExportedFunctions(ModuleLibrary::DefaultModulePath()),
            (std::set<std::string>{"PT_Finalize", "PT_FindResource", "PT_Initialize",
                                   "PT_ProcessMessage"}));
}

}  // namespace
}  // namespace pt::host
