// The incoming blank's texts and template fields: placeholder values and value records, the help
// text, party lines, captions and the print template file.
#include "incoming/incoming_texts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exchange/print_template.h"
#include "fixtures/fake_host.h"
#include "incoming/incoming_mtf.h"
#include "registry/dial_address.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/date_time.h"
#include "support/errors.h"
#include "wire/record.h"

namespace pt {
namespace {

namespace fs = std::filesystem;

// The moment is returned as the double that the blank's time fields and the fake clock take.
// EXPECT_TRUE only records a failure and lets the helper go on, because gtest's ASSERT_ macros
// cannot be used in a function that returns a value.
double At(int y, int mo, int d, int h, int n, int s) {
  double t = 0;
  EXPECT_TRUE(TryEncodeDateTime({y, mo, d, h, n, s, 0}, t));
  return t;
}

// Literals here are UTF-8 while the blank keeps Windows-1251 bytes, so expected Cyrillic text must
// pass through this. Plain ASCII is the same in both encodings and goes unwrapped.
std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

// A value record as the host prepares it: an unexpected type byte, the capacity, a pattern.
std::vector<uint8_t> ValueRecord(uint16_t capacity) {
  // The 0xEE filler makes a stray write visible: tests that expect an untouched record compare it
  // whole with a copy taken beforehand.
  std::vector<uint8_t> v(kValueHeaderSize + capacity, 0xEE);
  v[0] = 0x77;
  // These two bytes carry the capacity on the way in and the length of the stored data on the way
  // out, which is why Written() reads the same place.
  StoreU16(v.data() + 1, capacity);
  return v;
}

struct Value {
  uint8_t type = 0;
  std::vector<uint8_t> data;
  bool operator==(const Value&) const = default;
};

// Meaningful only after the blank has written the record. On an untouched one the two bytes still
// hold the capacity, and the result would be the 0x77 type with 0xEE filler.
Value Written(const std::vector<uint8_t>& v) {
  const uint16_t n = LoadU16(v.data() + 1);
  return {v[0],
          std::vector<uint8_t>(v.begin() + kValueHeaderSize,
                               v.begin() + static_cast<std::ptrdiff_t>(kValueHeaderSize + n))};
}

// The bytes carry no closing NUL, so Text("") is a text value of length 0, which is not the same
// as a record nobody wrote.
Value Text(std::string_view s) {
  return {kValueText, {s.begin(), s.end()}};
}

// An integer value is four bytes long whatever the number, and it stays a number even when the
// returned text is formatted.
Value Int(int32_t n) {
  Value v{kValueInt, std::vector<uint8_t>(4)};
  StoreI32(v.data.data(), n);
  return v;
}

// The incoming blank with the permitted duration steered (the tariff session is not asked).
class TextsBlank : public tIncomingMTF {
 public:
  using tIncomingMTF::tIncomingMTF;
  int32_t GetPermittedDuration() override { return permitted; }
  int32_t permitted = 2147483647;
};

class IncomingTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first argument is the host handle. Zero gives a blank without one, so it has no B call;
    // PartyBNumber swaps in a blank with handle 55.
    blank_ = std::make_shared<TextsBlank>(0, 0, -1);
    blank_->FOrderNumber = 1234;
    // 3725 seconds are 1 h 2 min 5 s, so an hour format gives 1:02:05 and a minute format 62:05.
    blank_->FZakDur = 3725;
    blank_->FDestPhones = "111,222";
    blank_->FDestName = W("Иванов");
    blank_->FSourcePlace = W("МОСКВА");
    blank_->FSourceCode = "495";
    blank_->FSourceOper = "12";
    blank_->FSourceNOrder = "345";
    blank_->FServices = W("УВЕД,СРОЧ");
    blank_->FServNotes = W("ОТКАЗ");
    blank_->FTalkTime = At(2001, 9, 24, 17, 10, 0);
    // 185 seconds are shown as 3:05 in the talk summary.
    blank_->FTalkDuration = 185;
  }

  // The text of a placeholder of the blank's own template; `v` receives the value record.
  std::string Ask(std::string_view name, const char* format, std::vector<uint8_t>& v) {
    // GetTemplateValue takes a pointer to a string, so the optional owns the text until the call
    // ends. A null format stays a null pointer and does not turn into an empty format.
    std::optional<std::string> f;
    if (format != nullptr) f = format;
    return blank_->GetTemplateValue(1300, name, f ? &*f : nullptr, v.data());
  }

  // Members are destroyed in reverse order, so the blank goes first, then the clock, and the fake
  // host last.
  fake::FakeHost host_;
  ScopedFakeClock clock_{At(2006, 1, 2, 3, 4, 5)};
  std::shared_ptr<TextsBlank> blank_;
};

TEST_F(IncomingTexts, PlaceholdersGiveTheirTextAndValue) {
  const std::string talk = W("Разговор    3:05с. 24.09.2001 17:10");
  struct Case {
    const char* name;
    const char* format;  // nullptr: none passed
    std::string text;
    std::optional<Value> value;  // none: the record stays as the host prepared it
  };
  // Names match in any letter case. A format shapes a text value as well as the returned text, but
  // an integer value stays raw: ZakDur returns "1:02:05" while its record still holds 3725. In the
  // ShortTalkInfo format the quoted part takes the minutes and seconds, and HH:NN comes from the
  // talk's start time.
  const Case cases[] = {
      {"DESTPHONES", nullptr, "111,222", Text("111,222")},
      {"destphones", nullptr, "111,222", Text("111,222")},
      {"DestPhones", nullptr, "111,222", Text("111,222")},
      {"DestPhones", "Tel: %s", "Tel: 111,222", Text("Tel: 111,222")},
      {"DestPhones", "[%-9s]", "[111,222  ]", Text("[111,222  ]")},
      {"DESTNAME", nullptr, W("Иванов"), Text(W("Иванов"))},
      {"SourcePlace", nullptr, W("МОСКВА"), Text(W("МОСКВА"))},
      {"SOURCECODE", nullptr, "495", Text("495")},
      {"SourceOper", nullptr, "12", Text("12")},
      {"SourceNOrder", "%5s", "  345", Text("  345")},
      {"Services", nullptr, W("УВЕД,СРОЧ"), Text(W("УВЕД,СРОЧ"))},
      {"ServNotes", nullptr, W("ОТКАЗ"), Text(W("ОТКАЗ"))},
      {"ZAKDUR", nullptr, "3725", Int(3725)},
      {"ZakDur", "%1:d:%2:2.2d:%3:2.2d", "1:02:05", Int(3725)},
      {"SHORTTALKINFO", nullptr, talk, Text(talk)},
      {"ShortTalkInfo", "\"%d min %d s, \"HH:NN", "3 min 5 s, 17:10", Text("3 min 5 s, 17:10")},
      // The base placeholders answer for the incoming blank's template.
      {"NORDER", nullptr, "1234", Int(1234)},
      {"PaymType", nullptr, W("Входящий"), Text(W("Входящий"))},
      {"HISTORY", nullptr, "", Text("")},
      {"UNKNOWN", nullptr, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + (c.format ? c.format : "no format"));
    std::vector<uint8_t> v = ValueRecord(64);
    // An unknown name must leave every byte alone, the type and capacity included, so the whole
    // record is kept for comparison.
    const std::vector<uint8_t> before = v;
    EXPECT_EQ(Ask(c.name, c.format, v), c.text);
    if (c.value) {
      EXPECT_EQ(Written(v), *c.value);
    } else {
      EXPECT_EQ(v, before);
    }
  }
}

// A known placeholder with nothing to show still writes its record, as a text of length 0. ZAKDUR
// does so too, although it writes an integer when a duration is set.
TEST_F(IncomingTexts, EmptyValuesWriteAnEmptyText) {
  blank_->FZakDur = -1;
  blank_->FDestName.clear();
  struct Case {
    const char* name;
    int32_t talk;
  };
  const Case cases[] = {
      {"ZAKDUR", 185},       // no ordered duration
      {"SHORTTALKINFO", 0},  // no talk
      {"SHORTTALKINFO", -5},
      {"DESTNAME", 185},  // an empty field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the SHORTTALKINFO rows depend on this; the others keep the fixture's 185 seconds.
    blank_->FTalkDuration = c.talk;
    std::vector<uint8_t> v = ValueRecord(16);
    EXPECT_EQ(Ask(c.name, nullptr, v), "");
    EXPECT_EQ(Written(v), Text(""));
  }
}

// One second is the lower edge: 0 and -5 give an empty text in the test above.
TEST_F(IncomingTexts, ShortestTalkIsShown) {
  blank_->FTalkDuration = 1;
  std::vector<uint8_t> v = ValueRecord(64);
  EXPECT_EQ(Ask("SHORTTALKINFO", nullptr, v), W("Разговор    0:01с. 24.09.2001 17:10"));
}

// A foreign template id silences the base names too: NORDER, which 1300 answers, gives an empty
// text here and leaves the record alone.
TEST_F(IncomingTexts, OtherTemplateIdsAreNotAnswered) {
  // 1301 and -1300 are near misses, so a comparison by range or by absolute value would fail here.
  for (int32_t id : {1200, 1000, 0, 1301, -1300}) {
    for (const char* name : {"NORDER", "DESTPHONES", "SHORTTALKINFO", "ZAKDUR"}) {
      SCOPED_TRACE(std::to_string(id) + " " + name);
      std::vector<uint8_t> v = ValueRecord(64);
      const std::vector<uint8_t> before = v;
      EXPECT_EQ(blank_->GetTemplateValue(id, name, nullptr, v.data()), "");
      EXPECT_EQ(v, before);
    }
  }
}

// The formats ask for a number where there is text, for two arguments where there is one, or for
// text where there is a number.
TEST_F(IncomingTexts, FormatThatDoesNotFitThrowsAndWritesNothing) {
  const struct {
    const char* name;
    const char* format;
  } cases[] = {
      {"DESTNAME", "%d"}, {"DESTPHONES", "%s %s"}, {"SHORTTALKINFO", "\"%s\""},
      {"ZAKDUR", "%s"},   {"NORDER", "%s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> v = ValueRecord(64);
    const std::vector<uint8_t> before = v;
    EXPECT_THROW(Ask(c.name, c.format, v), ConvertError);
    // The text has to be formatted before the first byte is stored, otherwise the host would be
    // left with a half-written record after the error.
    EXPECT_EQ(v, before);
  }
}

TEST_F(IncomingTexts, ValueIsCutToTheCapacityAndRecordIsOptional) {
  std::vector<uint8_t> v = ValueRecord(2);
  EXPECT_EQ(Ask("DESTPHONES", nullptr, v), "111,222") << "the text is whole";
  // "111,222" has seven bytes and the capacity is two, so "11" is stored and the length becomes 2.
  // The returned text is not cut.
  EXPECT_EQ(Written(v), Text("11"));
  EXPECT_EQ(v.size(), kValueHeaderSize + 2) << "nothing written past the capacity";

  // A null record pointer means the caller wants only the text. Text and integer placeholders,
  // both base and incoming, must skip the write.
  for (const char* name : {"DESTPHONES", "SHORTTALKINFO", "ZAKDUR", "NORDER"}) {
    EXPECT_FALSE(blank_->GetTemplateValue(1300, name, nullptr, nullptr).empty()) << name;
  }
}

TEST_F(IncomingTexts, HelpTextAddsTheIncomingLinesForItsOwnTemplate) {
  const std::string base =
      W("%NORDER      Номер заказа\r\n"
        "%PAYMTYPE    Тип бланка\r\n"
        "%NOW         Текущие дата и время\r\n"
        "%ORDERTIME   Время создания бланка\r\n"
        "%PROCTIME    Заказанное время разговора\r\n"
        "%CLOSETIME   Время закрытия бланка\r\n"
        "%STATUS      Статус заказа\r\n"
        "%CUROPER     ID оператора, работающего с бланком\r\n"
        "%FIRSTOPER   ID оператора, создавшего бланк\r\n"
        "%LASTOPER    ID последнего оператора, работавшего с бланком\r\n"
        "%HISTORY     История исполнения заказа");
  const std::string incoming =
      W("%DESTPHONES    Телефоны вызываемого абонента\r\n"
        "%DESTNAME      Фамилия вызываемого абонента\r\n"
        "%SOURCEPLACE   Название вызывающего пункта\r\n"
        "%SOURCECODE    Код вызывающего пункта\r\n"
        "%SOURCEOPER    Вызывающий оператор\r\n"
        "%SOURCENORDER  Номер заказа на вызывающей стороне\r\n"
        "%ZAKDUR        Заказанная продолжительность разговора (сек.)\r\n"
        "%SERVICES      Список заказанных услуг\r\n"
        "%SERVNOTES     Список выставленных служебных отметок\r\n"
        "%SHORTTALKINFO Краткая информация о состоявшемся разговоре");
  const tBlankClass& cls = IncomingMTFClass();
  const std::string help = cls.GetTemplateHelp(1300);
  // Neither block ends in a line break, so exactly one CR LF joins them: 11 base lines and 10
  // incoming lines give 21 lines with 20 breaks.
  EXPECT_EQ(help, base + "\r\n" + incoming);
  EXPECT_NE(help.substr(help.size() - 2), "\r\n") << "no break after the last line";
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 20) << "21 lines";
  // Unlike GetTemplateValue, which answers nothing for a foreign id, the help still gives the base
  // lines.
  for (int32_t id : {1200, 0, 1301}) EXPECT_EQ(cls.GetTemplateHelp(id), base) << id;
}

TEST_F(IncomingTexts, PartyLines) {
  struct Case {
    char party;
    int32_t line;
    std::string text;
  };
  // Line numbers outside 0 to 2 give three NUL bytes, not an empty text. The count constructor is
  // needed because a plain literal would end at its first NUL.
  const std::string nuls(3, '\0');
  const Case cases[] = {
      {'A', 1, W("(495) МОСКВА")},
      {'A', 2, W("Опер:.12, Заказ № 345")},
      {'B', 0, ""},
      {'B', 1, ""},  // a blank without a host handle has no B call
      {'B', 2, W("Иванов")},
      {'C', 0, ""},
      {'C', 1, ""},
      {'C', 2, ""},
      {'a', 1, ""},  // party letters are capitals
      {'A', 7, nuls},
      {'B', 7, nuls},
      {'C', 7, nuls},
      {'A', 3, nuls},
      {'A', -1, nuls},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blank_->GetPartyInfo(c.party, c.line), c.text) << c.party << c.line;
  }
  // The fields are cleared only after the table has run, since its rows for party A need them.
  blank_->FSourceCode.clear();
  EXPECT_EQ(blank_->GetPartyInfo('A', 1), W("МОСКВА")) << "no code, no parentheses";
  blank_->FSourceOper.clear();
  blank_->FSourceNOrder.clear();
  EXPECT_EQ(blank_->GetPartyInfo('A', 2), W("Опер:., Заказ № "));
}

TEST_F(IncomingTexts, PartyALineZeroShowsOrderedAndPermittedDurations) {
  struct Case {
    int32_t ordered;
    int32_t permitted;
    std::string text;
  };
  // The two sides treat zero differently: an ordered 0 is blank, a permitted 0 is "0:00". Permits
  // from 2147483645 up are hidden. The largest one shown, 2147483644, is 35791394 full minutes
  // (2147483640 seconds) and 4 seconds over.
  const Case cases[] = {
      {180, 600, "3:00/10:00"},
      {125, 0, "2:05/0:00"},
      {-1, 2147483647, "/"},
      {0, 90, "/1:30"},
      {3725, -1, "62:05/"},  // minutes are not reduced to hours; a
                             // negative permit is not shown
      {60, 2147483645, "1:00/"},
      {60, 2147483646, "1:00/"},
      {60, 2147483644, "1:00/35791394:04"},
  };
  for (const Case& c : cases) {
    blank_->FZakDur = c.ordered;
    blank_->permitted = c.permitted;
    EXPECT_EQ(blank_->GetPartyInfo('A', 0), c.text) << c.ordered << " / " << c.permitted;
  }
}

// Party B line 1: the number as shown in the B call's dial address.
class PartyBNumber : public IncomingTexts {
 protected:
  void SetUp() override {
    IncomingTexts::SetUp();
    blank_ = std::make_shared<TextsBlank>(55, 0, -1);
    // The request carries the party letter in byte 9, and the reply puts the call's handle in the
    // four bytes from 10. bCall_ is read at each request, so a test may change it after SetUp.
    host_.On(PT_REQ_BLANK_GET_CALL, [this](uint32_t, uint8_t* r) {
      if (r[9] != 'B' || bCall_ == 0) return 0;
      StoreI32(r + 10, bCall_);
      return 1;
    });
    // The three numbers differ so that the result shows which one party B's line takes.
    entry_.SetNumber("1234567");
    entry_.SetLongNumber("84951234567");
    entry_.SetShownNumber("8 (495) 123-45-67");
  }
  // Tests call this again to change the host's answer midway, so the newest handler has to replace
  // the earlier one.
  void AnswerAddress(uint8_t noAddress, int32_t answer) {
    host_.On(PT_REQ_CALL_GET_DIAL_ADDRESS, [this, noAddress, answer](uint32_t, uint8_t* r) {
      // The address is copied even when this flag says there is none, so the blank must obey the
      // flag and not judge by the data behind it.
      r[9] = noAddress;
      entry_.CopyTo(r + 10);
      return answer;
    });
  }
  int32_t bCall_ = 901;
  tDialAddress entry_;
};

TEST_F(PartyBNumber, ShownNumberOfTheDialAddress) {
  AnswerAddress(0, 1);
  EXPECT_EQ(blank_->GetPartyInfo('B', 1), "8 (495) 123-45-67");
  ASSERT_EQ(host_.With(PT_REQ_CALL_GET_DIAL_ADDRESS).size(), 1u);
  // The address is asked for with the call's handle from the first reply, 901, and not with the
  // blank's own 55.
  EXPECT_EQ(host_.With(PT_REQ_CALL_GET_DIAL_ADDRESS)[0].handle, 901u);
}

TEST_F(PartyBNumber, NothingWithoutCallOrAddress) {
  AnswerAddress(1, 1);
  EXPECT_EQ(blank_->GetPartyInfo('B', 1), "") << "the call has no address";
  AnswerAddress(0, 0);
  EXPECT_EQ(blank_->GetPartyInfo('B', 1), "") << "the host does not answer";
  bCall_ = 0;
  AnswerAddress(0, 1);
  EXPECT_EQ(blank_->GetPartyInfo('B', 1), "") << "no B call";
  // The two requests come from the first two steps. With no B call the blank has to stop before
  // asking for an address.
  EXPECT_EQ(host_.With(PT_REQ_CALL_GET_DIAL_ADDRESS).size(), 2u) << "no call, no question";
}

TEST_F(IncomingTexts, Captions) {
  const std::string nuls(3, '\0');
  EXPECT_EQ(blank_->GetCaption(0), W("Входящий"));
  EXPECT_EQ(blank_->GetCaption(1), "");
  // An index outside 0 and 1 gives the same three NULs as an unknown party line, while index 1 is
  // a known but empty caption.
  for (int32_t index : {2, 3, -1, 1000}) EXPECT_EQ(blank_->GetCaption(index), nuls) << index;
}

// ---- The template file ----

TEST(TemplateLines, EveryLineEndsInCrLf) {
  using namespace std::string_literals;
  // CR LF, a lone LF and a lone CR each count as one break, and an unfinished last line gets its
  // own. In "a\r\r\nb" the first CR ends the line and the CR LF after it makes an empty one. The s
  // suffix keeps the bytes after an embedded NUL.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\r\nb", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\n\rb", "a\r\n\r\nb\r\n"},  // LF then CR: two breaks
      {"a\r\r\nb", "a\r\n\r\nb\r\n"},
      {"\r\n\r\n", "\r\n\r\n"},
      {"\n", "\r\n"},
      {"  {\\Norder   }  \t", "  {\\Norder   }  \t\r\n"},  // blanks and tabs kept
      {"a\0b"s, "a\0b\r\n"s},                              // a NUL is an ordinary byte
      {W("Заказ №\n"), W("Заказ №\r\n")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TemplateLines(c.bytes), c.text) << testing::PrintToString(c.bytes);
  }
}

// Makes a fresh folder the process's current folder for its lifetime.
class ScopedCurrentFolder {
 public:
  // The old folder is stored before the body changes it. The current folder belongs to the whole
  // process, so two of these must nest and not overlap across threads.
  explicit ScopedCurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~ScopedCurrentFolder() { fs::current_path(previous_); }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  fs::path previous_;
};

class PrintTemplateFile : public IncomingTexts {
 protected:
  void SetUp() override {
    IncomingTexts::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep test processes that run side by side out of each other's
    // folder.
    folder_ =
        fs::temp_directory_path() / ("pt_texts_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // A ScopedCurrentFolder in the test body has ended by now, so the folder being removed is no
  // longer the current one.
  void TearDown() override { fs::remove_all(folder_); }
  void WriteFile(const std::string& bytes) {
    // Binary mode keeps the line breaks exactly as given. The temporary stream closes at the end
    // of the statement, so the file is complete before the blank reads it.
    std::ofstream(folder_ / "Incoming.fmt", std::ios::binary) << bytes;
  }
  fs::path folder_;
};

TEST_F(PrintTemplateFile, ReadFromTheCurrentFolderLineByLine) {
  // The text mixes LF, CR LF and a lone CR and has no final break, so the reader must normalise
  // all of them and keep the leading blanks.
  const std::string bytes = W("  Заказ № {\\Norder   }\n\r\n  История: \r          {\\History }");
  WriteFile(bytes);
  ScopedCurrentFolder here(folder_);
  EXPECT_EQ(blank_->GetPrintTemplate(),
            W("  Заказ № {\\Norder   }\r\n\r\n  История: \r\n          {\\History }\r\n"));
}

TEST_F(PrintTemplateFile, EmptyFileGivesEmptyTemplate) {
  WriteFile("");
  ScopedCurrentFolder here(folder_);
  EXPECT_EQ(blank_->GetPrintTemplate(), "");
}

TEST_F(PrintTemplateFile, MissingOrUnreadableFileThrows) {
  ScopedCurrentFolder here(folder_);
  // A try block is used instead of EXPECT_THROW because the message is checked too: it has to name
  // the file.
  try {
    blank_->GetPrintTemplate();
    FAIL() << "no file, no template";
  } catch (const TemplateFileError& e) {
    EXPECT_NE(std::string(e.what()).find("Incoming.fmt"), std::string::npos) << e.what();
  }
  fs::create_directory(folder_ / "Incoming.fmt");
  EXPECT_THROW(blank_->GetPrintTemplate(), TemplateFileError) << "a folder is not a template";
}

TEST_F(PrintTemplateFile, FileInAnotherFolderIsNotFound) {
  WriteFile("x");
  fs::create_directory(folder_ / "sub");
  // The file lies one level up, so this fails if the lookup ever climbs to a parent folder.
  ScopedCurrentFolder here(folder_ / "sub");
  EXPECT_THROW(blank_->GetPrintTemplate(), TemplateFileError);
}

// The template the project ships, where the reference host finds it.
class ShippedTemplate : public IncomingTexts {
 protected:
  std::string Read() {
    // The previous folder is restored on return, so callers open the same file by its full path.
    ScopedCurrentFolder here(PT_HOST_TEMPLATE_DIR);
    return blank_->GetPrintTemplate();
  }
};

TEST_F(ShippedTemplate, IsWindows1251WithCrLfLines) {
  const std::string text = Read();
  std::ifstream in(fs::path(PT_HOST_TEMPLATE_DIR) / "Incoming.fmt", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The blank rewrites line ends as it reads, so equality holds only while the shipped file uses
  // CR LF throughout, its last line included.
  EXPECT_EQ(text, file) << "shipped with CR LF line ends; read byte for byte";
  EXPECT_NE(text.find(W("Вызывающий пункт:")), std::string::npos) << "Windows-1251 letters";
  EXPECT_EQ(text.find("Вызывающий пункт:"), std::string::npos) << "not UTF-8";
}

TEST_F(ShippedTemplate, HoldsEveryPlaceholderAndTheBlankAnswersEach) {
  const host::PrintTemplate parsed = host::PrintTemplate::Parse(Read());
  std::set<std::string> names;
  for (const host::TemplateField& f : parsed.Fields()) {
    names.insert(UpperCase(f.name));
    if (UpperCase(f.name).starts_with("HOST.")) continue;  // filled by the host itself
    // The parser gives an empty string for a field with no format, while the blank expects a null
    // pointer, so one is turned into the other.
    const std::string* format = f.format.empty() ? nullptr : &f.format;
    std::vector<uint8_t> v = ValueRecord(200);
    EXPECT_NO_THROW(blank_->GetTemplateValue(1300, f.name, format, v.data())) << f.name;
  }
  for (const char* name :
       {"NORDER",     "PAYMTYPE",  "NOW",          "ORDERTIME",  "PROCTIME",   "CLOSETIME",
        "ZAKDUR",     "STATUS",    "CUROPER",      "FIRSTOPER",  "LASTOPER",   "HISTORY",
        "DESTPHONES", "DESTNAME",  "SOURCEPLACE",  "SOURCECODE", "SOURCEOPER", "SOURCENORDER",
        "SERVICES",   "SERVNOTES", "SHORTTALKINFO"}) {
    EXPECT_EQ(names.count(name), 1u) << name;
  }
  // The host reads the file into the same fields.
  const host::PrintTemplate loaded =
      host::PrintTemplate::Load(std::string(PT_HOST_TEMPLATE_DIR) + "/Incoming.fmt");
  // The loop below indexes both lists, so a difference in size has to stop the test here.
  ASSERT_EQ(loaded.Fields().size(), parsed.Fields().size());
  for (size_t i = 0; i < parsed.Fields().size(); ++i) {
    EXPECT_EQ(loaded.Fields()[i].name, parsed.Fields()[i].name);
    EXPECT_EQ(loaded.Fields()[i].column, parsed.Fields()[i].column) << parsed.Fields()[i].name;
    EXPECT_EQ(loaded.Fields()[i].width, parsed.Fields()[i].width) << parsed.Fields()[i].name;
  }
}

}  // namespace
}  // namespace pt
