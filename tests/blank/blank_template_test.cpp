/*
 * Checks what a blank gives for template placeholders: the text that GetTemplateValue returns and
 * the typed value it writes into the caller's record. The record carries its capacity in the
 * length field on entry and the number of bytes written on return, so a test prepares it anew for
 * each call and decodes it afterwards. The fixture supplies a blank with known fields under a
 * fixed clock. The last tests cover the default template, the help text and the list of template
 * ids.
 */
#include "blank/blank_template.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "blank/blank_class.h"
#include "blank/blank_test_support.h"
#include "fixtures/fake_host.h"
#include "support/clock.h"
#include "support/errors.h"
#include "wire/record.h"

namespace pt {
namespace {

using fake::FakeHost;
using test::At;
using test::MakeProbe;
using test::W;

// A value record as the host prepares it: a type byte it does not expect, the capacity, and a
// data area filled with a pattern.
std::vector<uint8_t> ValueRecord(uint16_t capacity) {
  // Three header bytes come first: the type at 0 and a 16-bit length at 1 and 2. Data starts at 3,
  // so a capacity of 8 makes 11 bytes.
  std::vector<uint8_t> v(3 + capacity, 0xEE);
  v[0] = 0x77;
  StoreU16(v.data() + 1, capacity);
  return v;
}

// A decoded record. In these tests type 1 is text, 2 a 32-bit integer and 5 a date-time, and an
// empty result is type 1 with no data.
struct Value {
  uint8_t type;
  std::vector<uint8_t> data;
};

// Use it only on a record the blank has written. The length must not exceed the capacity, or the
// copy would run past the end of the vector.
Value Written(const std::vector<uint8_t>& v) {
  const uint16_t n = LoadU16(v.data() + 1);
  return {v[0], std::vector<uint8_t>(v.begin() + 3, v.begin() + 3 + n)};
}

std::vector<uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}
std::vector<uint8_t> IntBytes(int32_t v) {
  std::vector<uint8_t> b(4);
  StoreI32(b.data(), v);
  return b;
}
// Date-times travel as the eight bytes of a double, so the value keeps seconds that the default
// text format leaves out.
std::vector<uint8_t> TimeBytes(double v) {
  std::vector<uint8_t> b(8);
  StoreF64(b.data(), v);
  return b;
}

class TemplateFields : public ::testing::Test {
 protected:
  // The probe has handle 0, so the values set here are used without asking the host. Status 3, a
  // close time of 0 and a last operator of -1 are values that must give an empty text.
  void SetUp() override {
    blank_ = MakeProbe();
    blank_->FOrderNumber = 1234;
    blank_->FOrderTime = At(2005, 8, 10, 12, 30, 45);
    blank_->FProcTime = At(2005, 8, 11, 9, 5, 0);
    blank_->FCloseTime = 0;
    blank_->FZakDur = 3725;
    blank_->FStatus = 3;
    blank_->FFirstOper = 7;
    blank_->FLastOper = -1;
  }
  FakeHost host_;
  ScopedFakeClock clock_{At(2006, 1, 2, 3, 4, 5)};
  // Declared last, so it is destroyed before the clock and the host. SetUp creates the blank only
  // after both exist.
  std::shared_ptr<test::ProbeBlank> blank_;
};

TEST_F(TemplateFields, PlaceholdersGiveTheirTextAndValue) {
  struct Case {
    const char* name;
    std::optional<std::string> format;
    std::string text;
    std::optional<Value> value;  // none: the record is left as the host prepared it
  };
  // Names match in any letter case. A format changes the text only: "[%s]" puts brackets in the
  // text but not in the value. For ZAKDUR, 3725 seconds is 1 hour, 2 minutes and 5 seconds, and
  // the format picks these as arguments 1 to 3 to give "1:02:05". CUROPER is empty here because
  // the host does not answer.
  const Case cases[] = {
      {"NORDER", {}, "1234", Value{2, IntBytes(1234)}},
      {"norder", {}, "1234", Value{2, IntBytes(1234)}},
      {"NOrder", std::string("%5d"), " 1234", Value{2, IntBytes(1234)}},
      {"PAYMTYPE", {}, W("Входящий"), Value{1, Bytes(W("Входящий"))}},
      {"PaymType", std::string("[%s]"), W("[Входящий]"), Value{1, Bytes(W("Входящий"))}},
      {"NOW", {}, "02.01.2006 03:04", Value{5, TimeBytes(At(2006, 1, 2, 3, 4, 5))}},
      {"ORDERTIME", {}, "10.08.2005 12:30", Value{5, TimeBytes(At(2005, 8, 10, 12, 30, 45))}},
      {"OrderTime", std::string("HH:NN:SS \"DD\""), "12:30:45 DD",
       Value{5, TimeBytes(At(2005, 8, 10, 12, 30, 45))}},
      {"PROCTIME", {}, "11.08.2005 09:05", Value{5, TimeBytes(At(2005, 8, 11, 9, 5, 0))}},
      {"CLOSETIME", {}, "", Value{1, {}}},
      {"ZAKDUR", {}, "3725", Value{2, IntBytes(3725)}},
      {"ZAKDUR", std::string("%1:d:%2:2.2d:%3:2.2d"), "1:02:05", Value{2, IntBytes(3725)}},
      {"STATUS", {}, "", Value{1, {}}},
      {"CUROPER", {}, "", Value{1, {}}},
      {"FIRSTOPER", {}, "7", Value{2, IntBytes(7)}},
      {"LASTOPER", {}, "", Value{1, {}}},
      {"HISTORY", {}, "", Value{1, {}}},
      {"UNKNOWN", {}, "", std::nullopt},
      {"", {}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> v = ValueRecord(64);
    const std::vector<uint8_t> before = v;
    // A null pointer asks for the placeholder's default format.
    const std::string* format = c.format ? &*c.format : nullptr;
    EXPECT_EQ(blank_->GetTemplateValue(1300, c.name, format, v.data()), c.text);
    if (!c.value) {
      // An unknown name leaves each byte of the record alone. That sets it apart from a known
      // placeholder with nothing to show, which writes type 1 and length 0.
      EXPECT_EQ(v, before);
      continue;
    }
    const Value got = Written(v);
    EXPECT_EQ(got.type, c.value->type);
    EXPECT_EQ(got.data, c.value->data);
  }
}

TEST_F(TemplateFields, StatusTexts) {
  struct Case {
    int32_t status;
    std::string text;
  };
  const Case cases[] = {{5, W("Архивирован")},
                        {6, W("Аннулирован")},
                        {1, W("Отложен")},
                        {2, W("На обслуживании")},
                        {3, ""},
                        {-1, ""}};
  for (const Case& c : cases) {
    blank_->FStatus = c.status;
    std::vector<uint8_t> v = ValueRecord(64);
    EXPECT_EQ(blank_->GetTemplateValue(1300, "status", nullptr, v.data()), c.text) << c.status;
    // A status without a text still writes a value of type text, with no bytes in it.
    EXPECT_EQ(Written(v).type, 1);
    EXPECT_EQ(Written(v).data, Bytes(c.text)) << c.status;
  }
}

TEST_F(TemplateFields, NegativeDurationsAndOperatorsAreEmpty) {
  blank_->FZakDur = -1;
  // Uses -5 and not the usual -1 to show that any negative operator number counts as none.
  blank_->FFirstOper = -5;
  for (const char* name : {"ZAKDUR", "FIRSTOPER"}) {
    std::vector<uint8_t> v = ValueRecord(8);
    EXPECT_EQ(blank_->GetTemplateValue(1300, name, nullptr, v.data()), "") << name;
    EXPECT_EQ(Written(v).type, 1) << name;
    EXPECT_TRUE(Written(v).data.empty()) << name;
  }
}

TEST_F(TemplateFields, TheCurrentOperatorIsAskedOfTheHost) {
  host_.On(PT_REQ_GET_PARAM, [](uint32_t, uint8_t* r) {
    // The parameter number is read at 9 and the answer goes to 17. Asking for another parameter
    // would bring back -9 and fail the test.
    StoreI32(r + 17, LoadI32(r + 9) == PT_PARAM_OPERATOR_ID ? 31 : -9);
    return 1;
  });
  std::vector<uint8_t> v = ValueRecord(8);
  EXPECT_EQ(blank_->GetTemplateValue(1300, "CurOper", nullptr, v.data()), "31");
  EXPECT_EQ(Written(v).data, IntBytes(31));
}

TEST_F(TemplateFields, ValuesAreCutToTheCapacity) {
  std::vector<uint8_t> v = ValueRecord(2);
  EXPECT_EQ(blank_->GetTemplateValue(1300, "PAYMTYPE", nullptr, v.data()), W("Входящий"));
  // The returned text stays whole and only the record is cut. Windows-1251 has one byte per
  // letter, so two bytes are two letters.
  EXPECT_EQ(Written(v).data, Bytes(W("Вх")));
  std::vector<uint8_t> small = ValueRecord(3);
  blank_->GetTemplateValue(1300, "NORDER", nullptr, small.data());
  const std::vector<uint8_t> number = IntBytes(1234);
  // Integers are cut like texts: three of the four bytes are written, and the length says 3. A
  // reader must check the length before using the number.
  EXPECT_EQ(Written(small).data, std::vector<uint8_t>(number.begin(), number.begin() + 3));
}

TEST_F(TemplateFields, HistoryRendersIntoTheValueRecord) {
  blank_->FHistory.Add("x", At(2005, 8, 10, 12, 1, 30));
  // Each day has a heading line, with its entries indented below it by time. The whole text is 31
  // bytes and fits the record of 64.
  const std::string rendered = W("10 августа 2005\r\n  12:01:30 x\r\n");
  std::vector<uint8_t> v = ValueRecord(64);
  EXPECT_EQ(blank_->GetTemplateValue(1300, "History", nullptr, v.data()), rendered);
  EXPECT_EQ(Written(v).data, Bytes(rendered));
  std::vector<uint8_t> small = ValueRecord(16);
  blank_->GetTemplateValue(1300, "HISTORY", nullptr, small.data());
  // The heading "10 августа 2005" takes 15 bytes, so the sixteenth is the CR and the cut falls
  // inside the line break.
  EXPECT_EQ(Written(small).data, Bytes(rendered.substr(0, 16))) << "cut to the room";
}

TEST_F(TemplateFields, WithoutAValueRecordOnlyTheTextIsMade) {
  // A null record is allowed, both for a placeholder with a value and, below, for an empty one.
  EXPECT_EQ(blank_->GetTemplateValue(1300, "NORDER", nullptr, nullptr), "1234");
  EXPECT_EQ(blank_->GetTemplateValue(1300, "CLOSETIME", nullptr, nullptr), "");
}

TEST_F(TemplateFields, AFormatThatDoesNotFitItsValueFails) {
  // "%s" wants a text but the order number is an integer. The second call has the opposite
  // mismatch, and both throw.
  const std::string text = "%s";
  std::vector<uint8_t> v = ValueRecord(8);
  EXPECT_THROW(blank_->GetTemplateValue(1300, "NORDER", &text, v.data()), ConvertError);
  const std::string number = "%d";
  EXPECT_THROW(blank_->GetTemplateValue(1300, "PAYMTYPE", &number, v.data()), ConvertError);
}

TEST(TemplateTexts, TheDefaultTemplateHasFourLines) {
  FakeHost host;
  // The second line is empty, and the last has no line break. The 38 spaces before the closing
  // brace belong to the placeholder.
  const std::string expected = W("  Заказ № {\\Norder   }  от {\\OrderTime,\"DD.MM.YYYY HH:NN\"}") +
                               "\r\n\r\n" + W("  История: ") + "\r\n" + std::string(10, ' ') +
                               "{\\History" + std::string(38, ' ') + "}";
  EXPECT_EQ(MakeProbe()->GetPrintTemplate(), expected);
  // The size counts Windows-1251 bytes. The same text in UTF-8 would be longer.
  EXPECT_EQ(expected.size(), 133u);
}

TEST(TemplateTexts, TheHelpTextListsTheBasePlaceholdersForAnyId) {
  const std::string expected =
      W("%NORDER      Номер заказа\r\n%PAYMTYPE    Тип бланка\r\n%NOW         Текущие дата и "
        "время\r\n"
        "%ORDERTIME   Время создания бланка\r\n%PROCTIME    Заказанное время разговора\r\n"
        "%CLOSETIME   Время закрытия бланка\r\n%STATUS      Статус заказа\r\n"
        "%CUROPER     ID оператора, работающего с бланком\r\n"
        "%FIRSTOPER   ID оператора, создавшего бланк\r\n"
        "%LASTOPER    ID последнего оператора, работавшего с бланком\r\n"
        "%HISTORY     История исполнения заказа");
  // Ids 0 and -1 get the same text as 1300, so the id does not affect the result.
  for (int32_t id : {1300, 0, -1}) EXPECT_EQ(test::Probe().GetTemplateHelp(id), expected) << id;
}

TEST(TemplateTexts, TemplateIds) {
  struct Case {
    bool array;
    int32_t capacity;
    bool result;
    int32_t written;  // what the first element holds afterwards
  };
  const Case cases[] = {{true, 3, true, 1300},
                        {true, 1, true, 1300},
                        {true, 0, false, -7},
                        {true, -2, false, -7},
                        {false, 3, false, -7}};
  for (const Case& c : cases) {
    // Room for three ids, the largest capacity used below. The -7 shows whether the first element
    // was written.
    uint8_t ids[12];
    StoreI32(ids, -7);
    int32_t count = 99;
    // The count becomes 1 even when the call returns false, so a caller can pass no array to learn
    // how much room is needed.
    EXPECT_EQ(test::Probe().GetTemplateIds(c.array ? ids : nullptr, c.capacity, count), c.result);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(LoadI32(ids), c.written);
  }
}

}  // namespace
}  // namespace pt
