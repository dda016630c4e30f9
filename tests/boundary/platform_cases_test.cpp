// What the module answers differently by how it was built: a column for the module with its
// windows (Linux; Windows with Qt) and one for the module without (Windows without Qt), which has
// no form, answers the form messages as such and says so once in its log; and the panel templates
// read with the system's resource functions where the system has them (Windows).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host_folder.h"
#include "link/harness.h"
#include "module_build.h"
#include "support/cp1251.h"

#ifdef _WIN32
#include "library_resource.h"
#endif

namespace pt::host {
namespace {

namespace fs = std::filesystem;
constexpr bool kWindows = kModuleWithWindows;

struct Answer {
  int32_t result;
  int32_t rc;
};

// In the order sent: a saved blank shown (no data: an empty form), the content origin, hiding.
struct FormCase {
  const char* name;
  int32_t code;
  size_t size;  // 0: no record
  Answer withWindows;
  Answer withoutWindows;
};
const FormCase kFormCases[] = {
    {"view blank data",
     PT_MSG_VIEW_BLANK_DATA,
     PT_SIZE_VIEW_BLANK_DATA,
     {1, PT_RC_OK},
     {0, PT_RC_VIEW_FAILED}},
    {"form origin",
     PT_MSG_GET_FORM_ORIGIN,
     PT_SIZE_GET_FORM_ORIGIN,
     {1, PT_RC_OK},
     {0, PT_RC_EXCEPTION}},
    {"hide form", PT_MSG_HIDE_FORM, 0, {1, PT_RC_OK}, {0, PT_RC_HIDE_FAILED}},
};

const std::string kWindowlessLine = Utf8ToCp1251("Модуль собран без окон: формы нет");

class PlatformCases : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host_.Initialize(), 1); }
  void TearDown() override { host_.Finalize(); }

  std::string LogText() const {
    std::string all;
    if (!fs::exists(folder_.Path() / "Logs")) return all;
    for (const auto& e : fs::recursive_directory_iterator(folder_.Path() / "Logs")) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }

  HostFolder folder_;
  Harness host_;
};

TEST_F(PlatformCases, FormMessagesAnswerByWhetherTheModuleHasWindows) {
  for (const FormCase& c : kFormCases) {
    const Answer expected = kWindows ? c.withWindows : c.withoutWindows;
    RecordBuilder r(c.size == 0 ? size_t{PT_SIZE_VIEW_BLANK_DATA} : c.size);
    int32_t rc = -1;
    EXPECT_EQ(host_.Send(0, c.code, c.size == 0 ? nullptr : r.data(), &rc), expected.result)
        << c.name;
    EXPECT_EQ(rc, expected.rc) << c.name;
    if (c.size != 0) {
      EXPECT_EQ(r.ResultCode(), expected.rc) << c.name;
      EXPECT_EQ(r.Success(), expected.result == 1) << c.name;
    }
    if (c.code == PT_MSG_VIEW_BLANK_DATA) {
      EXPECT_EQ(r.GetI32(PT_M_VIEW_BLANK_DATA_WINDOW) != 0, kWindows) << c.name;
    }
  }
}

TEST_F(PlatformCases, ABlankShownAnswersItsWindowOrNoneWithoutWindows) {
  const uint32_t blank = host_.CreateBlank(10, 0);
  ASSERT_NE(blank, 0u);
  RecordBuilder show(PT_SIZE_BLANK_VALUE);
  show.I32(PT_M_BLANK_VALUE, 0);
  int32_t rc = -1;
  EXPECT_EQ(host_.Send(blank, PT_MSG_BLANK_SHOW, show, &rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
  EXPECT_EQ(show.GetI32(PT_M_BLANK_VALUE) != 0, kWindows);
  EXPECT_TRUE(host_.FreeObject(blank));
}

TEST_F(PlatformCases, AModuleWithoutWindowsSaysSoOnceInItsLog) {
  // Messages that would need the form do not repeat it.
  for (int i = 0; i < 3; ++i) host_.Send(0, PT_MSG_HIDE_FORM, nullptr);
  const std::string log = LogText();
  const size_t first = log.find(kWindowlessLine);
  if (!kWindows) {
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(kWindowlessLine, first + 1), std::string::npos) << log;
  } else {
    EXPECT_EQ(first, std::string::npos) << log;
  }
}

// Windows hosts read the templates from the library file with FindResource and LoadResource: the
// same bytes PT_FindResource answers, under the same types, names and language. An ELF library
// has no such resources, so on Linux the templates come from PT_FindResource alone.
#ifdef _WIN32
TEST_F(PlatformCases, TheSystemsResourceFunctionsFindThePanelTemplates) {
  const char* const types[] = {"TEMPLATE_HTML_800", "TEMPLATE_HTML_1024", "TEMPLATE_HTML_1280"};
  const char* const names[] = {"PT_ACCOUNT_NFO",    "PT_CONFERENCE_NFO", "PT_CREDIT_NFO",
                               "PT_CRMPROC_NFO",    "PT_GSTKCHECK_NFO",  "PT_GSTKPIN_NFO",
                               "PT_PINCODE_NFO",    "PT_SERVICEEX_NFO",  "PT_SERVICE_NFO",
                               "PT_SPRAVKACRE_NFO", "PT_SPRAVKAPIN_NFO", "PT_TICKET_NFO",
                               "PT_TLGACCOUNT_NFO", "PT_TLGCREDIT_NFO"};
  const std::string file = fs::path(ModuleLibrary::DefaultModulePath()).filename().string();
  int found = 0;
  for (const char* type : types) {
    for (const char* name : names) {
      uint32_t systemSize = 0, moduleSize = 0;
      const void* system = pt_ReadLibraryResource(file.c_str(), type, name, 1033, &systemSize);
      const void* module = host_.Library().FindResource(type, name, PT_PANEL_LANGUAGE, &moduleSize);
      ASSERT_NE(system, nullptr) << type << "/" << name;
      ASSERT_NE(module, nullptr) << type << "/" << name;
      ASSERT_EQ(systemSize, moduleSize) << type << "/" << name;
      EXPECT_EQ(std::string(static_cast<const char*>(system), systemSize),
                std::string(static_cast<const char*>(module), moduleSize))
          << type << "/" << name;
      ++found;
    }
  }
  EXPECT_EQ(found, 42);
  // Nothing under another language, nor for the blank itself.
  uint32_t size = 1;
  EXPECT_EQ(pt_ReadLibraryResource(file.c_str(), types[0], names[0], 1049, &size), nullptr);
  EXPECT_EQ(pt_ReadLibraryResource(file.c_str(), types[0], "PT_INCOMING_NFO", 1033, &size),
            nullptr);
  EXPECT_EQ(size, 0u);
}
#endif

}  // namespace
}  // namespace pt::host
