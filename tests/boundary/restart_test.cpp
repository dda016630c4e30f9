// Starting the module again: after a start that failed, after the library was unloaded and
// loaded again in the same process, and a thousand times over without the heap growing.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "host_folder.h"
#include "link/harness.h"
#include "support/cp1251.h"

#if defined(__SANITIZE_ADDRESS__)
#define PT_HEAP_OF_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PT_HEAP_OF_ASAN 1
#endif
#endif
#if defined(PT_HEAP_OF_ASAN)
// AddressSanitizer keeps its own heap; mallinfo2 does not see it. (Not every compiler ships
// <sanitizer/allocator_interface.h>, so the run-time library's function is declared here.)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace pt::host {
namespace {

// The bytes the process holds allocated on its heap right now.
size_t HeapInUse() {
#if defined(PT_HEAP_OF_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class Restart : public ::testing::Test {
 protected:
  HostFolder folder_;
};

TEST_F(Restart, AFailedStartLeavesTheModuleStoppedForACorrectedRetry) {
  struct Case {
    bool withTypeId;
    bool withTypeName;
  };
  for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(::testing::Message()
                 << "typeId " << c.withTypeId << ", typeName " << c.withTypeName);
    Harness host;
    int32_t id = 0, rc = -1;
    const char* name = nullptr;
    ASSERT_EQ(host.Library().Initialize(0x1234, c.withTypeId ? &id : nullptr,
                                        c.withTypeName ? &name : nullptr, nullptr, &rc),
              0);
    EXPECT_EQ(rc, PT_RC_EXCEPTION);
    // Stopped as before the first start: there is no registry to hold a blank.
    RecordBuilder create(PT_SIZE_CREATE_BLANK);
    create.I32(17, 1);
    EXPECT_EQ(host.Send(0, PT_MSG_CREATE_BLANK, create, &rc), 0);
    EXPECT_EQ(rc, PT_RC_CREATE_FAILED);
    // The corrected start needs no PT_Finalize before it.
    EXPECT_EQ(host.Initialize(&rc), 1);
    EXPECT_EQ(rc, PT_RC_OK);
    EXPECT_EQ(host.TypeId(), PT_INCOMING_TYPE_ID);
    ASSERT_NE(host.TypeName(), nullptr);
    EXPECT_EQ(std::string(host.TypeName()), Utf8ToCp1251("Входящий"));
    const uint32_t blank = host.CreateBlank(10, 1);
    EXPECT_NE(blank, 0u);
    EXPECT_TRUE(host.FreeObject(blank));
    EXPECT_EQ(host.Finalize(&rc), 1);
    EXPECT_EQ(rc, PT_RC_OK);
  }
}

TEST_F(Restart, TheLibraryUnloadsAndLoadsAgainCleanly) {
  const std::string path = ModuleLibrary::DefaultModulePath();
  uint32_t first = 0;
  {
    Harness host(path);
    ASSERT_EQ(host.Initialize(), 1);
    first = host.CreateBlank(10, 1);
    ASSERT_NE(first, 0u);
    ASSERT_EQ(host.Finalize(), 1);
  }
  // Nothing keeps the library loaded once the host closed it.
  void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr) << path << " stayed loaded after dlclose";
  if (still != nullptr) dlclose(still);

  Harness again(path);
  int32_t rc = -1;
  ASSERT_EQ(again.Initialize(&rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
  EXPECT_EQ(again.TypeId(), PT_INCOMING_TYPE_ID);
  ASSERT_NE(again.TypeName(), nullptr);
  EXPECT_EQ(std::string(again.TypeName()), Utf8ToCp1251("Входящий"));
  EXPECT_FALSE(again.FreeObject(first)) << "the reloaded module starts with an empty registry";
  const uint32_t blank = again.CreateBlank(10, 1);
  ASSERT_NE(blank, 0u);
  EXPECT_TRUE(again.FreeObject(blank));
  EXPECT_EQ(again.Finalize(&rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
}

// Starts of one loaded library: each takes its interface texts from the language file the host's
// settings name at that start, or keeps the defaults when they name none.
TEST_F(Restart, InterfaceTextsStartFromTheirDefaultsAtEveryStart) {
  const auto writeFile = [this](const std::string& name, const std::string& bytes) {
    std::ofstream(folder_.Path() / name, std::ios::binary) << bytes;
  };
  const auto nameLanguageFile = [&writeFile](const std::string& file) {
    writeFile("host.ini", "[Language]\r\nFile=" + file + "\r\n");
  };
  writeFile("first.lng",
            "[Common]\r\nCharSet=0\r\n[Messages]\r\n0115=First: no annulling after a talk\r\n");
  writeFile("second.lng", "[Common]\r\nCharSet=0\r\n[Messages]\r\n0050=Second\r\n");
  const std::string russian = Utf8ToCp1251("Нельзя аннулировать бланки с разговором!");
  struct Start {
    const char* languageFile;
    std::string refusal;
  };
  const Start starts[] = {{"first.lng", "First: no annulling after a talk"},
                          {"", russian},
                          {"second.lng", russian},
                          {"first.lng", "First: no annulling after a talk"}};

  Harness host;
  for (const Start& start : starts) {
    SCOPED_TRACE(start.languageFile);
    nameLanguageFile(start.languageFile);
    ASSERT_EQ(host.Initialize(), 1);
    // An order with a talk, shown in the form, may not be annulled: the operator is told why.
    const uint32_t blank = host.CreateBlank(10, 1);
    ASSERT_NE(blank, 0u);
    RecordBuilder talk(PT_SIZE_BLANK_FIELD + 4);
    talk.I32(PT_M_BLANK_FIELD_TYPE, PT_FIELD_TALK_DURATION)
        .I32(PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD)
        .I32(PT_SIZE_BLANK_FIELD, 30);
    ASSERT_EQ(host.Send(blank, PT_MSG_BLANK_SET_FIELD, talk), 1);
    RecordBuilder show(PT_SIZE_BLANK_VALUE);
    ASSERT_EQ(host.Send(blank, PT_MSG_BLANK_SHOW, show), 1);
    host.ClearRequests();
    RecordBuilder annul(PT_SIZE_BLANK_VALUE);
    host.Send(blank, PT_MSG_BLANK_ANNULATE, annul);
    EXPECT_FALSE(annul.GetU8(PT_M_BLANK_VALUE)) << "not annulled";
    const auto shown = host.RequestsWith(PT_REQ_BLANK_SHOW_MESSAGE);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(std::string(
                  reinterpret_cast<const char*>(shown[0]->record.data() + PT_R_SHOW_MESSAGE_TEXT)),
              start.refusal);
    EXPECT_TRUE(host.FreeObject(blank));
    ASSERT_EQ(host.Finalize(), 1);
  }
}

TEST_F(Restart, AThousandStartsAndStopsKeepTheHeapFlat) {
  Harness host;
  const auto cycle = [&host] {
    ASSERT_EQ(host.Initialize(), 1);
    const uint32_t blank = host.CreateBlank(10, 1);
    ASSERT_NE(blank, 0u);
    ASSERT_TRUE(host.FreeObject(blank));
    ASSERT_NE(host.CreateBlank(11, 1), 0u) << "left for PT_Finalize to free";
    ASSERT_EQ(host.Finalize(), 1);
    host.ClearRequests();  // the harness's own note of the requests, not the module's memory
  };
  // The first cycles fill caches that live as long as the process (the allocator's, Qt's).
  for (int i = 0; i < 100; ++i) ASSERT_NO_FATAL_FAILURE(cycle());
  const size_t before = HeapInUse();
  for (int i = 0; i < 1000; ++i) ASSERT_NO_FATAL_FAILURE(cycle());
  const size_t after = HeapInUse();
  // Generous: a registry, a form or a blank lost per cycle would be far more than 128 bytes.
  EXPECT_LT(after, before + 128 * 1024)
      << "heap grew from " << before << " to " << after << " bytes over 1000 cycles";
}

}  // namespace
}  // namespace pt::host
