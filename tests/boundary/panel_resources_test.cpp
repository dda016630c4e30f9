// The information-panel templates, read through PT_FindResource as a host reads them: the 42
// documents with their head, style, font sizes, paragraph lines, bold and coloured placeholders,
// and the answers for what the module does not carry.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "host_folder.h"
#include "link/harness.h"
#include "support/cp1251.h"

namespace pt::host {
namespace {

// The index into this array is shared with kWidths and with the size arrays of Template: index 1
// means TEMPLATE_HTML_1024, width 1024 and the middle size. A reordering has to be made in all of
// them together.
const char* const kTypes[] = {"TEMPLATE_HTML_800", "TEMPLATE_HTML_1024", "TEMPLATE_HTML_1280"};
constexpr int kWidths[] = {800, 1024, 1280};

// The paragraph lines of each kind of template (its 1024 variant), tags left out.
const std::vector<std::string> kAccountLines = {
    "%Account_Status[] Тип:%Account_Type[] На счете:%Account_Summ[0.000](%Account_Currency[%0:s])",
    "Счет №:%Account_ID Группа:%Account_Group",
    "Владелец:%ORG_NAME Адрес:%ORG_ADDRESS",
    "Доп.инф:%ORG_INFO",
};
// The first two lines are copied from kAccountLines while this vector is initialised.
// Initialisation runs from top to bottom within a source file, so kAccountLines has to stay above.
const std::vector<std::string> kAccountInfoLines = {
    kAccountLines[0],
    kAccountLines[1],
    "%Account_Info",
    "Владелец:%Account_FIO",
    "%GTS_City, %GTS_Street д.%GTS_House кв.%GTS_Flat",
    "%GTS_Info",
};
const std::vector<std::string> kSpravkaCreLines = {
    kAccountLines[0],
    "Счет №:%Account_ID Группа:%Account_Group Владелец:%Account_FIO",
    "%GTS_City, %GTS_Street д.%GTS_House кв.%GTS_Flat",
    "%GTS_Info",
};
// The doubled percent sign before ACCOUNT_ORGNAME is part of the expected text. The lines are
// compared literally and no format function reads them.
const std::vector<std::string> kTlgAccountLines = {
    kAccountLines[0],      "Счет №:%Account Группа:%Account_Group",
    "%Account_Info",       "Владелец:%%ACCOUNT_ORGNAME",
    "%ACCOUNT_ORGADDRESS",
};
const std::vector<std::string> kLastServiceLines = {
    "%Account_Status[] Тип:%Account_Type[] На счете:%Account_Summ[](%Account_Currency[])",
    "Последний разговор: %LastServ_Time[DD.MM.YY в HH:NN]",
    "Соединение по %LastServ_Type Стоимость:%LastServ_Pay(%LastServ_Curr)",
};
// The two spaces before "На счете" matter, because TextLines removes tags but leaves white space
// as it is.
const std::vector<std::string> kTicketLines = {
    "%Account_Status[] Тип:%Account_Type[]  На счете:%Account_Summ[](%Account_Currency[])",
    "Дата:%LASTSERV_TIME Стоимость:%LASTSERV_PAY",
};

// Placeholders shown bold by themselves (the status aside), and whether in #FF0033.
struct Emphasis {
  std::string placeholder;
  // Checked in both directions: true requires the colour in the tags right before the placeholder,
  // false requires that it is absent there.
  bool red;
};
const std::vector<Emphasis> kInfoEmphasis = {{"%Account_Info", true}};
const std::vector<Emphasis> kLastServiceEmphasis = {{"%LastServ_Time[DD.MM.YY в HH:NN]", true},
                                                    {"%LastServ_Type", false},
                                                    {"%LastServ_Pay", false}};
const std::vector<Emphasis> kTicketEmphasis = {{"%LASTSERV_TIME", false}, {"%LASTSERV_PAY", false}};

// One row describes a template at the three widths. The text lines and the emphasis are the same
// for each width, while the sizes are picked by index; the exceptions are in the three functions
// below the table.
struct Template {
  std::string name;
  int body[3];  // font size in px, 800 / 1024 / 1280
  // A zero is a check of its own: the paragraph must then hold no font size at all.
  int info[3];  // of the "%Account_Info" line; 0: none
  const std::vector<std::string>* lines;
  // Must not be null, since the emphasis test dereferences it without a check; a row with nothing
  // to emphasise points to kNone.
  const std::vector<Emphasis>* emphasis;
};

const std::vector<Emphasis> kNone;
// Fourteen rows by three types make up the 42 documents. The sizes need not grow with the width:
// PT_ACCOUNT_NFO has 16 px at 1024 but 15 px at 1280. A new row is picked up by the four tests
// that loop over this table.
const Template kTemplates[] = {
    {"PT_ACCOUNT_NFO", {13, 16, 15}, {0, 0, 0}, &kAccountLines, &kNone},
    {"PT_CONFERENCE_NFO", {13, 15, 16}, {14, 16, 17}, &kAccountInfoLines, &kInfoEmphasis},
    {"PT_CREDIT_NFO", {13, 15, 16}, {14, 16, 17}, &kAccountInfoLines, &kInfoEmphasis},
    {"PT_CRMPROC_NFO", {13, 16, 15}, {0, 0, 0}, &kAccountLines, &kNone},
    {"PT_GSTKCHECK_NFO", {12, 15, 16}, {0, 0, 0}, &kLastServiceLines, &kLastServiceEmphasis},
    {"PT_GSTKPIN_NFO", {12, 15, 16}, {0, 0, 0}, &kLastServiceLines, &kLastServiceEmphasis},
    {"PT_PINCODE_NFO", {13, 16, 15}, {0, 0, 0}, &kLastServiceLines, &kLastServiceEmphasis},
    {"PT_SERVICEEX_NFO", {13, 13, 13}, {14, 14, 14}, &kAccountInfoLines, &kInfoEmphasis},
    {"PT_SERVICE_NFO", {13, 13, 13}, {14, 14, 14}, &kAccountInfoLines, &kInfoEmphasis},
    {"PT_SPRAVKACRE_NFO", {12, 16, 16}, {0, 0, 0}, &kSpravkaCreLines, &kNone},
    {"PT_SPRAVKAPIN_NFO", {12, 16, 16}, {0, 0, 0}, &kLastServiceLines, &kLastServiceEmphasis},
    {"PT_TICKET_NFO", {13, 15, 15}, {0, 0, 0}, &kTicketLines, &kTicketEmphasis},
    {"PT_TLGACCOUNT_NFO", {13, 16, 16}, {14, 17, 17}, &kTlgAccountLines, &kInfoEmphasis},
    {"PT_TLGCREDIT_NFO", {13, 16, 16}, {14, 17, 17}, &kAccountInfoLines, &kInfoEmphasis},
};

// PT_CRMPROC_NFO has text at 1024 alone; at 800 and 1280 its paragraph is empty. The tests ask
// here before they expect lines, sizes or bold text from the table.
bool EmptyParagraph(const std::string& name, int width) {
  return name == "PT_CRMPROC_NFO" && width != 1024;
}
// True for three templates, and for these at 1280 alone: PT_CREDIT_NFO is bold as a whole at 1280
// but not at 1024.
bool WholeParagraphBold(const std::string& name, int width) {
  return width == 1280 &&
         (name == "PT_ACCOUNT_NFO" || name == "PT_CONFERENCE_NFO" || name == "PT_CREDIT_NFO");
}
// Tells whether a <b> is expected in the tags directly before the status. It is not where the
// paragraph is empty or bold as a whole, nor for PT_TICKET_NFO at 1280, which has it at 800 and
// 1024.
bool StatusBoldByItself(const std::string& name, int width) {
  return !EmptyParagraph(name, width) && !WholeParagraphBold(name, width) &&
         !(name == "PT_TICKET_NFO" && width == 1280);
}

// The library is loaded once for the whole suite and these tests do not start the module, so they
// also show that the templates can be read without PT_Initialize.
class PanelResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { library_ = std::make_unique<ModuleLibrary>(); }
  static void TearDownTestSuite() { library_.reset(); }
  // A fatal failure here makes gtest skip the test body, which is why the tests can call
  // FindResource without checking the pointer again.
  void SetUp() override {
    ASSERT_TRUE(library_->Loaded()) << library_->Error();
    ASSERT_NE(library_->FindResource, nullptr);
  }

  // The document, or "" with a failure when the module answers none.
  static std::string Document(const char* type, const std::string& name) {
    uint32_t size = 0;
    const void* bytes = library_->FindResource(type, name.c_str(), PT_PANEL_LANGUAGE, &size);
    EXPECT_NE(bytes, nullptr) << type << "/" << name;
    // EXPECT_NE records the failure but carries on, and ASSERT cannot be used in a function that
    // returns a value, so the null pointer has to be turned away by hand.
    if (bytes == nullptr) return {};
    // Built from pointer and size rather than up to the first zero byte, so a NUL inside the
    // document or counted at its end stays visible to the test that looks for one.
    return std::string(static_cast<const char*>(bytes), size);
  }

  static std::unique_ptr<ModuleLibrary> library_;
};
std::unique_ptr<ModuleLibrary> PanelResources::library_;

// The text between <p> and </p>.
std::string Paragraph(const std::string& document) {
  const size_t open = document.find("<p>");
  const size_t close = document.find("</p>");
  // The marker keeps a missing paragraph apart from an empty one, which is a valid answer for
  // PT_CRMPROC_NFO.
  if (open == std::string::npos || close == std::string::npos || close < open) return "<none>";
  // The 3 is the length of "<p>". In "x<p>ab</p>" open is 1 and close is 6, so two characters are
  // taken from position 4: "ab".
  return document.substr(open + 3, close - open - 3);
}

// The paragraph's lines as text: tags left out, empty lines dropped.
std::vector<std::string> TextLines(const std::string& paragraph) {
  const std::string text = std::regex_replace(paragraph, std::regex("<[^>]*>"), "");
  std::vector<std::string> lines;
  size_t start = 0;
  // The comparison includes the size so that a last line without a line feed is taken too. For
  // "a\n\nb" the starts are 0, 2, 3 and then 5, which ends the loop; the empty piece at 2 is
  // dropped and "a" and "b" remain.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The tags right before the first occurrence of `text` ("<b><span ...>"), "" when none.
std::string TagsBefore(const std::string& document, const std::string& text) {
  size_t at = document.find(text);
  // This marker contains neither "<b>" nor a font size, so a missing text cannot pass for an
  // emphasised one.
  if (at == std::string::npos) return "<missing>";
  size_t start = at;
  // Walks back one tag at a time for as long as a tag touches what follows it. In "x <b><span>T"
  // the start moves from 11 to 5 and then to 2, where the space before it ends the walk, and
  // "<b><span>" is returned.
  while (start > 0 && document[start - 1] == '>') {
    const size_t open = document.rfind('<', start - 1);
    if (open == std::string::npos) break;
    start = open;
  }
  return document.substr(start, at - start);
}

// A UTF-8 lead byte followed by a continuation byte: a text that is not single-byte.
bool HasUtf8Sequence(const std::string& text) {
  // Written as i + 1 < size because size() - 1 would wrap around for an empty text.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    // Where char is signed, bytes above 0x7F are negative and would fail the range checks, hence
    // the casts. The letter "Т" in UTF-8 is D0 A2 and matches; in Windows-1251 the letters А to я
    // lie at C0 to FF, so two of them in a row do not.
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (lead >= 0xC2 && lead <= 0xF4 && next >= 0x80 && next <= 0xBF) return true;
  }
  return false;
}

// The px of the first "font-size" in `text`, 0 when none.
int FontSize(const std::string& text) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(R"(font-size:\s*(\d+)px)"))) return 0;
  return std::stoi(m[1]);
}

TEST_F(PanelResources, EveryTemplateIsAWindows1251DocumentWithLfLinesAndNoNul) {
  for (int w = 0; w < 3; ++w) {
    for (const Template& t : kTemplates) {
      const std::string doc = Document(kTypes[w], t.name);
      SCOPED_TRACE(std::string(kTypes[w]) + "/" + t.name);
      EXPECT_GE(doc.size(), 1000u);
      EXPECT_LE(doc.size(), 1600u);
      EXPECT_EQ(doc.find('\0'), std::string::npos);
      EXPECT_EQ(doc.find('\r'), std::string::npos);
      EXPECT_TRUE(doc.ends_with("</html>\n")) << "the size covers the document, no more";
      EXPECT_FALSE(HasUtf8Sequence(doc));
      // The line sets in the table each have "Тип:" in their first line, so it can be expected
      // wherever the paragraph is not empty.
      if (!EmptyParagraph(t.name, kWidths[w])) {
        EXPECT_NE(doc.find(Utf8ToCp1251("Тип:")), std::string::npos) << "Cyrillic in Windows-1251";
      }
    }
  }
}

TEST_F(PanelResources, EveryTemplateHasTheSharedHeadAndOneParagraph) {
  const std::string required[] = {
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
      "return false;",
      "document.oncontextmenu = ",
      "input, body, h3, h4, h5, p, ol, ul, li, td, th {",
      "font-family: Verdana, \"MS Sans Serif\", \"MS Shell Dlg\", sans-serif, Helvetica, Arial;",
      "td, th { text-align: left; }",
      "background-color: #FFFFC0; color: #000000; margin: 3px 0px 0px 4px;",
      "th { background-color: #7297CE; color: #FFFFFF; }",
      "border-collapse: collapse; border: 1px solid #2F6DFF; margin: 10px 0px 10px 0px;",
      "vertical-align: middle; padding: 3px; border: 1px solid #2F6DFF;",
      "table.bordered td.group { background-color: ButtonFace; }",
      "scrollbar-face-color: #FFFFC0;",
      "scrollbar-highlight-color: #FFFFC0;",
      "scrollbar-shadow-color: #FFFFC0;",
      "scrollbar-3dlight-color: #FFFFC0;",
      "scrollbar-arrow-color: #FFFFC0;",
      "scrollbar-track-color: #FFFFC0;",
      "scrollbar-darkshadow-color: #FFFFC0;",
      "<body scroll=\"no\">",
  };
  for (const char* type : kTypes) {
    for (const Template& t : kTemplates) {
      const std::string doc = Document(type, t.name);
      SCOPED_TRACE(std::string(type) + "/" + t.name);
      // The fragments are looked up one by one, so their presence is checked but not their order.
      for (const std::string& fragment : required) {
        EXPECT_NE(doc.find(fragment), std::string::npos) << fragment;
      }
      const std::string body = doc.substr(doc.find("<body"));
      // The first and the last match at the same place mean there is a single one. Two failed
      // searches would compare equal as well, so the check for "</p>" below is needed too.
      EXPECT_EQ(body.find("<p"), body.rfind("<p")) << "one paragraph";
      EXPECT_NE(body.find("</p>"), std::string::npos);
    }
  }
}

TEST_F(PanelResources, FontSizesFollowTheScreenWidth) {
  for (int w = 0; w < 3; ++w) {
    for (const Template& t : kTemplates) {
      const std::string doc = Document(kTypes[w], t.name);
      SCOPED_TRACE(std::string(kTypes[w]) + "/" + t.name);
      const size_t rule = doc.find("input, body, h3");
      ASSERT_NE(rule, std::string::npos);
      // The search is cut off at the closing brace of this rule, so a size set in a later rule
      // cannot be taken for the body size.
      EXPECT_EQ(FontSize(doc.substr(rule, doc.find('}', rule) - rule)), t.body[w]);
      const std::string paragraph = Paragraph(doc);
      if (t.info[w] == 0 || EmptyParagraph(t.name, kWidths[w])) {
        EXPECT_EQ(FontSize(paragraph), 0) << "no line of its own size";
      } else {
        // The size must stand in the tags that touch the placeholder. For PT_CREDIT_NFO at 1280
        // that is 17, against 16 for the body.
        EXPECT_EQ(FontSize(TagsBefore(paragraph, "%Account_Info")), t.info[w]);
      }
    }
  }
}

TEST_F(PanelResources, ParagraphsNameTheirPlaceholdersLineByLine) {
  for (int w = 0; w < 3; ++w) {
    for (const Template& t : kTemplates) {
      SCOPED_TRACE(std::string(kTypes[w]) + "/" + t.name);
      // Left empty for an empty paragraph, which TextLines also turns into an empty list, so one
      // comparison serves both cases.
      std::vector<std::string> expected;
      if (!EmptyParagraph(t.name, kWidths[w])) {
        for (const std::string& line : *t.lines) expected.push_back(Utf8ToCp1251(line));
      }
      const std::string paragraph = Paragraph(Document(kTypes[w], t.name));
      EXPECT_EQ(TextLines(paragraph), expected);
      // A line break ends each line.
      size_t start = 0;
      // Visits the pieces that end in a line feed; text after the last one is not asked for a
      // <br>. Pieces that hold nothing but tags are passed over by the TextLines check.
      for (size_t end; (end = paragraph.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = paragraph.substr(start, end - start);
        if (!TextLines(line).empty()) {
          EXPECT_TRUE(line.ends_with("<br>")) << line;
        }
      }
    }
  }
}

TEST_F(PanelResources, BoldAndRedWhereThePanelShowsThem) {
  for (int w = 0; w < 3; ++w) {
    for (const Template& t : kTemplates) {
      SCOPED_TRACE(std::string(kTypes[w]) + "/" + t.name);
      const int width = kWidths[w];
      const std::string paragraph = Paragraph(Document(kTypes[w], t.name));
      if (EmptyParagraph(t.name, width)) {
        EXPECT_EQ(paragraph, "");
        continue;
      }
      const std::string trimmed = Trim(paragraph);
      // rfind with position 0 can match at the very start alone, so it serves as a "starts with"
      // test.
      const bool wholeBold = trimmed.rfind("<b>", 0) == 0 && trimmed.ends_with("</b>");
      EXPECT_EQ(wholeBold, WholeParagraphBold(t.name, width));
      // Both sides are truth values, so a bold status where none is expected fails just like a
      // missing one.
      EXPECT_EQ(TagsBefore(paragraph, "%Account_Status[]").find("<b>") != std::string::npos,
                StatusBoldByItself(t.name, width));
      for (const Emphasis& e : *t.emphasis) {
        const std::string tags = TagsBefore(paragraph, Utf8ToCp1251(e.placeholder));
        EXPECT_NE(tags.find("<b>"), std::string::npos) << e.placeholder;
        EXPECT_EQ(tags.find("#FF0033") != std::string::npos, e.red) << e.placeholder;
      }
    }
  }
}

TEST_F(PanelResources, TypeAndNameIgnoreLetterCase) {
  const std::pair<const char*, const char*> spellings[] = {
      {"template_html_800", "pt_ticket_nfo"},
      {"Template_Html_800", "Pt_Ticket_Nfo"},
      {"TEMPLATE_HTML_800", "pt_TICKET_nfo"},
  };
  uint32_t size = 0;
  // The address is kept as the reference: the other spellings must lead to the very same bytes and
  // size, not merely to equal text.
  const void* exact = library_->FindResource("TEMPLATE_HTML_800", "PT_TICKET_NFO", 1033, &size);
  ASSERT_NE(exact, nullptr);
  for (const auto& [type, name] : spellings) {
    uint32_t found = 0;
    EXPECT_EQ(library_->FindResource(type, name, 1033, &found), exact) << type << "/" << name;
    EXPECT_EQ(found, size);
  }
}

TEST_F(PanelResources, WhatTheModuleDoesNotCarryIsAbsent) {
  struct Case {
    const char* type;
    const char* name;
    uint16_t language;
  };
  // Several rows differ from an existing document in one respect, such as the language, the type
  // or the name. "PT_TICKET" and the name with a trailing space show that a name must match as a
  // whole, and the last rows cover empty and null strings.
  const Case cases[] = {
      {"TEMPLATE_HTML_1024", "PT_INCOMING_NFO", 1033},  // no template for the blank itself
      {"TEMPLATE_HTML_1024", "PT_TICKET_NFO", 1049},
      {"TEMPLATE_HTML_1024", "PT_TICKET_NFO", 0},
      {"TEMPLATE_HTML_640", "PT_TICKET_NFO", 1033},
      {"TEMPLATE_HTML", "PT_TICKET_NFO", 1033},
      {"RCDATA", "PT_TICKET_NFO", 1033},
      {"TEMPLATE_HTML_1024", "PT_TICKET", 1033},
      {"TEMPLATE_HTML_1024", "PT_TICKET_NFO ", 1033},
      {"TEMPLATE_HTML_1024", "", 1033},
      {"", "", 1033},
      {nullptr, "PT_TICKET_NFO", 1033},
      {"TEMPLATE_HTML_1024", nullptr, 1033},
      {nullptr, nullptr, 1033},
  };
  for (const Case& c : cases) {
    // Building a std::string from a null pointer is undefined, so null is spelled out for the
    // failure message.
    const std::string what = std::string(c.type ? c.type : "NULL") + "/" +
                             (c.name ? c.name : "NULL") + "/" + std::to_string(c.language);
    // Starts at a value other than zero, so the zero expected below must have been written by the
    // call.
    uint32_t size = 12345;
    EXPECT_EQ(library_->FindResource(c.type, c.name, c.language, &size), nullptr) << what;
    EXPECT_EQ(size, 0u) << what;
    // Asked again without a place for the size: the answer must still be null.
    EXPECT_EQ(library_->FindResource(c.type, c.name, c.language, nullptr), nullptr) << what;
  }
  EXPECT_NE(library_->FindResource("TEMPLATE_HTML_1024", "PT_TICKET_NFO", 1033, nullptr), nullptr)
      << "the size pointer may be NULL";
}

// Kept apart from PanelResources because its test starts the module, which needs a host folder for
// its log.
class PanelResourcesLifecycle : public ::testing::Test {
 protected:
  HostFolder folder_;
};

TEST_F(PanelResourcesLifecycle, AnsweredBeforeStartWhileRunningAndAfterStop) {
  Harness host;
  ASSERT_TRUE(host.Library().Loaded()) << host.Library().Error();
  ASSERT_NE(host.Library().FindResource, nullptr);
  // Copies the document on each call, so the later comparisons are between contents and do not
  // rely on an address obtained earlier.
  auto find = [&] {
    uint32_t size = 0;
    const void* bytes =
        host.Library().FindResource("TEMPLATE_HTML_1280", "PT_TLGCREDIT_NFO", 1033, &size);
    return bytes == nullptr ? std::string("<none>")
                            : std::string(static_cast<const char*>(bytes), size);
  };
  const std::string before = find();
  // Without this check, three lookups that find nothing would be equal and the test would pass.
  EXPECT_NE(before, "<none>");
  ASSERT_EQ(host.Initialize(), 1);
  EXPECT_EQ(find(), before);
  ASSERT_EQ(host.Finalize(), 1);
  EXPECT_EQ(find(), before);
}

}  // namespace
}  // namespace pt::host
