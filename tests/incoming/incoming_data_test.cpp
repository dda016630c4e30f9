/*
 * Checks what an incoming order keeps as data: the key=value text it saves and loads, the rules
 * behind its phone, duration and number methods, the dial list for party B, and the comma-list
 * helpers. Order tests build a blank through the fixture, set its public fields directly, then
 * read back fields or the saved text parsed by NameValueList. The fixture's fake host answers
 * requests as a test registers them. Its clock stands still, which lets times be compared for
 * equality.
 */
#include <gtest/gtest.h>

#include "fixtures/fake_host.h"
#include "incoming/incoming_mtf.h"
#include "incoming/list_helpers.h"
#include "registry/dial_address.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/date_time.h"
#include "support/errors.h"
#include "support/name_value_list.h"

namespace pt {
namespace {

// EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
// function returning double; a failed encoding marks the test but does not stop it.
double At(int y, int mo, int d, int h, int n, int s) {
  double t = 0;
  EXPECT_TRUE(TryEncodeDateTime({y, mo, d, h, n, s, 0}, t));
  return t;
}

// Blanks hold CP1251 bytes while the literals here are UTF-8, so Russian text must pass through
// this before it is stored or compared; otherwise one letter would count as two bytes.
std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

// gtest builds a new fixture for each test, so host answers registered in one test do not reach
// the next.
class IncomingData : public ::testing::Test {
 protected:
  std::shared_ptr<tIncomingMTF> NewBlank(uint32_t handle = 0) {
    return std::make_shared<tIncomingMTF>(handle, 0, -1);
  }
  fake::FakeHost host_;
  ScopedFakeClock clock_{At(2005, 8, 10, 12, 30, 0)};
};

// A fresh blank writes category (4), direction value (30), in-work flag (99.0) and status (99.-1)
// even at their initial values.
TEST_F(IncomingData, NewBlankSavesOnlyTheAlwaysKeys) {
  auto blank = NewBlank();
  NameValueList state(blank->SaveState());
  EXPECT_EQ(state.Value("4"), "-1");
  EXPECT_EQ(state.Value("30"), "0");
  EXPECT_EQ(state.Value("99.0"), "0");
  EXPECT_EQ(state.Value("99.-1"), "-1");
  // Fields still at their initial values leave no line, so the loader has to cope with these keys
  // being absent.
  for (const char* key : {"5", "6", "7", "8", "10", "11", "15", "16", "17.Count", "19", "20", "21",
                          "22", "23", "25"}) {
    EXPECT_FALSE(state.Has(key)) << key;
  }
  // The base keys come first, the incoming ones after.
  EXPECT_EQ(state.LineView(0).substr(0, 2), "0=");
}

// Fields get distinct values, so two keys swapped between saving and loading would show up as a
// mismatch.
TEST_F(IncomingData, EverySavedFieldLoadsBack) {
  auto blank = NewBlank();
  blank->FCategType = 3;
  blank->FSourcePlace = W("МОСКВА");
  blank->FSourceCode = "495";
  blank->FSourceOper = "12";
  blank->FSourceNOrder = "345";
  // The setter drops the blank after the comma, which is why the copy is compared with the list
  // written without it.
  blank->SetDestPhones("1234567, 7654321");
  blank->FDestName = W("Иванов");
  blank->FZakDur = 180;
  blank->FServNotes = "N1";
  blank->FServices = "S1,S2";
  blank->FDialledNumber = "84951234567";
  blank->FTalkTime = At(2005, 8, 10, 12, 31, 5);
  blank->FTalkEndTime = At(2005, 8, 10, 12, 34, 10);
  blank->FTalkDuration = 185;
  blank->FFinalSum = 125000;
  blank->FChargedSum = 123456;
  blank->FSourceDirValue = 77;
  blank->FInWork = 1;
  blank->FStatus = 5;
  std::string text = blank->SaveState();

  auto copy = NewBlank();
  copy->LoadState(text);
  EXPECT_EQ(copy->FCategType, 3);
  EXPECT_EQ(copy->FSourcePlace, W("МОСКВА"));
  EXPECT_EQ(copy->FSourceCode, "495");
  EXPECT_EQ(copy->FSourceOper, "12");
  EXPECT_EQ(copy->FSourceNOrder, "345");
  EXPECT_EQ(copy->FDestPhones, "1234567,7654321");
  EXPECT_EQ(copy->FDestName, W("Иванов"));
  EXPECT_EQ(copy->FZakDur, 180);
  EXPECT_EQ(copy->FServNotes, "N1");
  EXPECT_EQ(copy->FServices, "S1,S2");
  EXPECT_EQ(copy->FDialledNumber, "84951234567");
  EXPECT_EQ(copy->FTalkTime, blank->FTalkTime);
  EXPECT_EQ(copy->FTalkEndTime, blank->FTalkEndTime);
  EXPECT_EQ(copy->FTalkDuration, 185);
  EXPECT_EQ(copy->FFinalSum, 125000);
  EXPECT_EQ(copy->FChargedSum, 123456);
  EXPECT_EQ(copy->FSourceDirValue, 77);
  EXPECT_EQ(copy->FInWork, 1);
  EXPECT_EQ(copy->FStatus, 5);
  // Also covers saved keys that have no field comparison above.
  EXPECT_EQ(copy->SaveState(), text) << "saving the loaded blank gives the same text";
  NameValueList state(text);
  // Sums are held in ten-thousandths and written with five decimals: 125000 / 10000 gives
  // 12.50000.
  EXPECT_EQ(state.Value("23"), "12.50000");
  EXPECT_EQ(state.Value("25"), "12.34560");
  // Times are written as year, month, day, hour, minute, second without separators: 10 August
  // 2005, 12:31:05.
  EXPECT_EQ(state.Value("20"), "20050810123105");
}

TEST_F(IncomingData, NotesAreKeptLineByLine) {
  auto blank = NewBlank();
  blank->FNotes = "a\r\n\r\nb";
  NameValueList state(blank->SaveState());
  // The count includes the empty middle line, so the loader can restore it from the gap at index
  // 1.
  EXPECT_EQ(state.Value("17.Count"), "3");
  EXPECT_EQ(state.Value("17.0"), "a");
  EXPECT_FALSE(state.Has("17.1")) << "an empty line has no key";
  EXPECT_EQ(state.Value("17.2"), "b");
  auto copy = NewBlank();
  copy->LoadState(state.Text());
  // Loading ends each line with CR LF, so the text gains a final line break it did not have when
  // saved.
  EXPECT_EQ(copy->FNotes, "a\r\n\r\nb\r\n");

  blank->FNotes = "  \r\n ";
  EXPECT_FALSE(NameValueList(blank->SaveState()).Has("17.Count")) << "blank notes are not saved";
}

TEST_F(IncomingData, ForgedNoteCountIsBounded) {
  auto blank = NewBlank();
  blank->LoadState("1=5\r\n4=0\r\n17.Count=2000000000\r\n17.0=x\r\n");
  EXPECT_EQ(blank->FNotes.substr(0, 3), "x\r\n");
  // The limit is 3 bytes for the one real line plus 2 bytes for each of at most 65536 empty ones,
  // 131075 in all; following the stated count would need about 4 GB.
  EXPECT_LE(blank->FNotes.size(), 3u + 2u * 65536u);
  // A negative count means no lines, even though 17.0 is present, and the notes from the previous
  // load are replaced.
  blank->LoadState("1=5\r\n4=0\r\n17.Count=-4\r\n17.0=x\r\n");
  EXPECT_EQ(blank->FNotes, "");
}

// Keys 1 and 4 are mandatory and are read in that order before 5. A missing, empty or non-numeric
// value throws, so a bad 1 leaves even a valid 4=2 unread and the category at -1.
TEST_F(IncomingData, LoadFailsOnOrderNumberOrCategory) {
  struct Case {
    const char* text;
    int32_t categAfter;
  } cases[] = {
      {"4=2\r\n5=P\r\n", -1},  // "1" missing: nothing incoming is read
      {"1=x\r\n4=2\r\n5=P\r\n", -1},
      {"1=7\r\n4=\r\n5=P\r\n", -1},  // "4" empty
      {"1=7\r\n4=two\r\n5=P\r\n", -1},
  };
  for (const Case& c : cases) {
    auto blank = NewBlank();
    EXPECT_THROW(blank->LoadState(c.text), ConvertError) << c.text;
    EXPECT_EQ(blank->FCategType, c.categAfter);
    EXPECT_EQ(blank->FSourcePlace, "") << "keys after the failing one keep their old values";
  }
  auto blank = NewBlank();
  EXPECT_NO_THROW(blank->LoadState("1=7\r\n4=2\r\n5=P\r\n"));
  EXPECT_EQ(blank->FOrderNumber, 7);
  EXPECT_EQ(blank->FSourcePlace, "P");
  // This differs from a new blank, whose status is -1.
  EXPECT_EQ(blank->FStatus, 0) << "a missing status reads as 0 here";
  // The text has no order time, so the field holds the current time; equality works because the
  // clock is frozen.
  EXPECT_EQ(blank->FOrderTime, Now());
}

TEST_F(IncomingData, MalformedValuesTakeTheirDefaults) {
  auto blank = NewBlank();
  // Unlike keys 1 and 4, these do not throw. A decimal comma makes 1,5 unreadable and gives 0,
  // while the exponent form 1.5E1 is 15, stored as 150000. 257 is 256 + 1, so 1 remains.
  blank->LoadState(
      "1=1\r\n4=0\r\n20=2005\r\n22=lots\r\n23=1,5\r\n25=1.5E1\r\n99.0=257\r\n30=x\r\n");
  EXPECT_EQ(blank->FTalkTime, 0);
  EXPECT_EQ(blank->FTalkDuration, 0);
  EXPECT_EQ(blank->FFinalSum, 0);
  EXPECT_EQ(blank->FChargedSum, 150000);
  EXPECT_EQ(blank->FInWork, 1) << "the low eight bits are kept";
  EXPECT_EQ(blank->FSourceDirValue, 0);
}

TEST_F(IncomingData, SetDestPhonesNotesTheNewOnes) {
  auto blank = NewBlank();
  blank->SetDestPhones("111,222");
  // Blanks separate numbers just as commas do. The new phones are those absent from the previous
  // list: 222 was there, 333 and 444 were not.
  blank->SetDestPhones("222, 333 444");
  EXPECT_EQ(blank->FDestPhones, "222,333,444");
  EXPECT_EQ(blank->FNewPhones, "333,444");
  // Quotes keep an item with a blank in one piece. The new-phones field is replaced at each call,
  // so 444 is gone and the already known 333 is not listed.
  blank->SetDestPhones("\"a b\",333");
  EXPECT_EQ(blank->FDestPhones, "\"a b\",333");
  EXPECT_EQ(blank->FNewPhones, "\"a b\"");
}

// A positive value shorter than the talk is ignored when the old one is 0 or more: with 120
// ordered and 90 talked, 60 leaves 120 and 100 is taken. From -1 the 60 is accepted, and setting 0
// or -1 passes regardless of the talk.
TEST_F(IncomingData, OrderedDurationNeverDropsBelowTheTalk) {
  struct Case {
    int32_t ordered, talk, set, expected;
  } cases[] = {
      {120, 90, 60, 120}, {-1, 90, 60, 60}, {120, 90, 100, 100}, {120, 90, 0, 0},
      {120, 90, -1, -1},  {0, 90, 60, 0},   {10, 0, 5, 5},
  };
  for (const Case& c : cases) {
    auto blank = NewBlank();
    blank->FZakDur = c.ordered;
    blank->FTalkDuration = c.talk;
    blank->SetZakDur(c.set);
    EXPECT_EQ(blank->GetZakDur(), c.expected) << c.ordered << " " << c.talk << " " << c.set;
  }
}

// Zero and negative orders mean no limit, expressed as the largest int32_t.
TEST_F(IncomingData, TalkLimit) {
  for (auto [ordered, limit] : std::initializer_list<std::pair<int32_t, int32_t>>{
           {-1, 2147483647}, {0, 2147483647}, {1, 1}, {3600, 3600}}) {
    auto blank = NewBlank();
    blank->FZakDur = ordered;
    EXPECT_EQ(blank->GetTalkLimit(), limit) << ordered;
  }
}

TEST_F(IncomingData, PartyNumbers) {
  auto blank = NewBlank();
  EXPECT_EQ(blank->GetSourceNumber(), "");
  blank->FSourceCode = " 495 ";
  EXPECT_EQ(blank->GetSourceNumber(), "8495") << "the access prefix defaults to 8";
  // The parameter number is read at byte 9 and the text goes to byte 17. Copying 3 bytes includes
  // the terminating zero; returning 0 leaves other parameters unanswered.
  host_.On(PT_REQ_GET_PARAM, [](uint32_t, uint8_t* r) {
    if (LoadI32(r + 9) != 111) return 0;
    std::memcpy(r + 17, "00", 3);
    return 1;
  });
  // The same blank now gives another prefix, so the parameter is asked for at each call, not
  // remembered.
  EXPECT_EQ(blank->GetSourceNumber(), "00495");

  blank->FDestPhones = " 1234567 ,7654321";
  EXPECT_EQ(blank->GetDestNumber(), "1234567");
  // A number actually dialled takes precedence over the first one in the list.
  blank->FDialledNumber = "84951112233";
  EXPECT_EQ(blank->GetDestNumber(), "84951112233");
}

TEST_F(IncomingData, DialListForPartyB) {
  auto blank = NewBlank();
  blank->FDestName = W("Петров");
  blank->FDestPhones = "1,,2";
  EXPECT_EQ(blank->GetDialList('B')->AddressCount(), 1) << "an empty item ends the list";

  // Eleven phones are given to show that the list stops at ten.
  blank->FDestPhones = "1,2,3,4,5,6,7,8,9,10,11";
  tRMTDialAddressList* list = blank->GetDialList('B');
  ASSERT_EQ(list->AddressCount(), 10);
  const tDialAddress* first = list->AddressAt(0);
  EXPECT_EQ(first->Channel(), -1);
  EXPECT_EQ(first->AddrId1(), -2) << "no A call with line data";
  EXPECT_EQ(first->AddrId2(), -2);
  EXPECT_EQ(first->Number(), "1");
  EXPECT_EQ(first->LongNumber(), "1");
  EXPECT_EQ(first->ShownNumber(), "1");
  EXPECT_EQ(first->Name(), W("Петров"));
  EXPECT_EQ(list->AddressAt(9)->Number(), "10");
  EXPECT_EQ(blank->GetDialList('B'), list) << "the same list, rebuilt";

  blank->GetDialList('A');
  EXPECT_EQ(blank->GetDialList('A')->AddressCount(), 0) << "only B is filled";
}

// The identifiers are reached in steps: the blank gives party A's call 900, the call confirms it
// has line data, then supplies 41 and 42. The second address is checked to show that they are not
// given to the first alone.
TEST_F(IncomingData, DialListTakesTheCallingLinesIdentifiers) {
  auto blank = NewBlank(55);
  host_.On(PT_REQ_BLANK_GET_CALL, [](uint32_t, uint8_t* r) {
    if (r[9] != 'A') return 0;
    StoreI32(r + 10, 900);
    return 1;
  });
  host_.AnswerI32(PT_REQ_CALL_HAS_LINE_DATA, 9, 1);
  host_.AnswerI32(PT_REQ_CALL_GET_ADDR_ID1, 9, 41);
  host_.AnswerI32(PT_REQ_CALL_GET_ADDR_ID2, 9, 42);
  blank->FDestPhones = "5551234,5554321";
  tRMTDialAddressList* list = blank->GetDialList('B');
  ASSERT_EQ(list->AddressCount(), 2);
  EXPECT_EQ(list->AddressAt(1)->AddrId1(), 41);
  EXPECT_EQ(list->AddressAt(1)->AddrId2(), 42);
}

TEST_F(IncomingData, SaveToBufferReportsTheNeededLength) {
  auto blank = NewBlank();
  std::string text = blank->SaveState();
  std::vector<char> buffer(text.size() + 8, '#');
  // The length goes in as capacity and comes back as the size needed or written; one byte short is
  // enough to refuse.
  int32_t length = static_cast<int32_t>(text.size()) - 1;
  EXPECT_FALSE(blank->SaveToBuffer(buffer.data(), length, nullptr));
  EXPECT_EQ(length, static_cast<int32_t>(text.size()));
  EXPECT_EQ(buffer[0], '#') << "nothing copied";
  length = static_cast<int32_t>(buffer.size());
  EXPECT_TRUE(blank->SaveToBuffer(buffer.data(), length, nullptr));
  EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(length)), text);
  EXPECT_EQ(buffer[text.size()], '#') << "no terminator of its own";
  length = 100;
  EXPECT_FALSE(blank->SaveToBuffer(nullptr, length, nullptr));
}

TEST_F(IncomingData, DescribeState) {
  auto blank = NewBlank();
  blank->FSourceCode = "495";
  blank->FSourcePlace = W("МОСКВА");
  blank->FDestPhones = "1234567,7654321";
  std::string text = blank->SaveState();
  // The summary shows only the first of the two phones.
  EXPECT_EQ(IncomingMTFClass().DescribeState(text.data(), static_cast<int32_t>(text.size())),
            W("(495)    МОСКВА -> 1234567"));
  std::string broken = "4=1\r\n";
  // Key 1 is missing, so loading this text throws ConvertError; the class turns that into an empty
  // description.
  EXPECT_EQ(IncomingMTFClass().DescribeState(broken.data(), 5), "") << "a failed load: empty";
  EXPECT_EQ(IncomingMTFClass().DescribeState(nullptr, 5), "");
}

TEST(ListHelpers, ItemsDifferenceAndJoin) {
  // Indexes start at 0 and blanks separate too, so the items are 8, 495 and 123. An index outside
  // the list gives an empty string.
  EXPECT_EQ(GetListItem("  8 495, 123 ", 1), "495");
  EXPECT_EQ(GetListItem("a,b", 2), "");
  EXPECT_EQ(GetListItem("a,b", -1), "");
  // The result holds items of the second list missing from the first, in the second list's order
  // and spelling.
  EXPECT_EQ(ListDifference("A,b", "a,c,B,d"), "c,d") << "letter case ignored";
  EXPECT_EQ(ListDifference("a", "a"), "");
  EXPECT_EQ(JoinLists("", "x"), "x");
  EXPECT_EQ(JoinLists("x", ""), "x");
  EXPECT_EQ(JoinLists("x,y", "z"), "x,y,z");
}

}  // namespace
}  // namespace pt
