// The directory lookups against a fake directory that reads and answers the query records at
// the offsets the host's directory uses (spelled out here, independently of the module's layouts).
#include "incoming/directory.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "fixtures/fake_query_host.h"
#include "support/comma_list.h"
#include "support/cp1251.h"

namespace pt {
namespace {

using fake::QueryBytes;
using fake::QueryHost;
using fake::QueryImage;
using fake::SameBytes;

// Checks the settlement, subscriber and number translation lookups by calling them while a
// QueryHost plays the directory. The host keeps the records it is sent, so one kind of test
// compares those bytes with a hand-built image. The other kind registers a handler for a function
// number, which writes an answer into the record at literal offsets, and then looks at the status
// and at the lists or forms the lookup filled. The host and its handler must be in place before
// the lookup runs; table-driven tests build a new host per case so that records and answers do not
// carry over.
constexpr int32_t kSettlement = 300, kSubscriber = 305, kTranslation = 25;

// The bytes stay in code page 1251, one per letter, so lengths and offsets can be counted in
// characters.
std::string W(std::string_view cp1251) {
  return std::string(cp1251);
}

// One answered settlement: element `index` of an array of `elementSize`-byte elements.
void PutSettlement(QueryBytes& q, size_t elementSize, int index, std::string_view code,
                   std::string_view names) {
  // Elements start after a 193-byte header. By-code records use 506-byte elements and by-name
  // records 158-byte ones, so index 2 of a by-name answer starts at 193 + 2 * 158 = 509. An
  // element opens with its own size in four bytes, which is why the code begins at e + 4.
  const size_t e = 193 + static_cast<size_t>(index) * elementSize;
  q.SetText(e + 4, code);
  q.SetText(e + 25, names);
}

// ---- Settlement by code ----

TEST(FindSettlementByCode, RecordAsSent) {
  QueryHost host;
  // The query goes out even with both outputs null. Index -1 is masked to 15, and the 17-digit
  // code loses its last digit.
  FindSettlementByCode(-1, "84951234567890123", nullptr, nullptr);
  FindSettlementByCode(0x13, "8495", nullptr, nullptr);
  const std::vector<fake::SentQuery> sent = host.Sent(kSettlement);
  ASSERT_EQ(sent.size(), 2u);
  // The size 1205 is the 193-byte header plus two elements of 506 bytes. The 0 at offset 181 goes
  // with a search by code, where the by-name query sends 1; 185 holds the number of elements asked
  // for and 189 the offset of the first.
  EXPECT_TRUE(SameBytes(sent[0], QueryImage(1205, kSettlement, -1, 15)
                                     .Text(48, "8495123456789012")  // 16 characters
                                     .I32(181, 0)
                                     .I32(185, 2)
                                     .I32(189, 193)
                                     .I32(193, 506)
                                     .I32(193 + 506, 506)));
  EXPECT_EQ(sent[1].View().I32(20), 3) << "the database index's low 4 bits";
  EXPECT_EQ(sent[1].View().I32(16), -1);
}

// The names arrive as one comma-separated text, which is split and put into capitals, Cyrillic
// letters included. The caller's list is replaced, not appended to, so "old" must be gone.
TEST(FindSettlementByCode, MoscowWithItsTwoNames) {
  QueryHost host;
  host.Answer(kSettlement, [](QueryBytes& q) {
    q.SetI32(185, 1);
    PutSettlement(q, 506, 0, "8495", PT_W1251("МОСКВА,москва-центр"));
    const size_t e = 193;
    q.SetText(e + 158, "T1");
    q.SetText(e + 243, "T2");
    q.SetText(e + 328, "T3");
    q.SetText(e + 413, "T4");
    // The texts lie 85 bytes apart, so the one at 413 ends before 498. The integers behind them
    // are easy to swap: 498 fills FurtherValue and 502 fills DirValue.
    q.SetI32(e + 498, 55);
    q.SetI32(e + 502, 77);
  });
  std::vector<std::string> names{"old"};
  tSettlementDetails details;
  EXPECT_EQ(FindSettlementByCode(3, "8495", &names, &details), 0);
  EXPECT_EQ(names, (std::vector<std::string>{W(PT_W1251("МОСКВА")), W(PT_W1251("МОСКВА-ЦЕНТР"))}));
  EXPECT_EQ(details.DirValue, 77);
  EXPECT_EQ(details.FurtherValue, 55);
  EXPECT_EQ(details.Texts, (std::array<std::string, 4>{"T1", "T2", "T3", "T4"}));
}

// An empty part is kept at the front or in the middle, but a trailing comma adds no further name.
// So "A,,B" gives three names and "A," gives one, while "" and "," each give a single empty name.
// Blanks and quotes pass through unchanged.
TEST(FindSettlementByCode, NamesTextSplitAtEveryComma) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"", {""}},  // not found: one empty name
      {"A,,B", {"A", "", "B"}},
      {"A,", {"A"}},
      {",", {""}},
      {" a b ,c", {" A B ", "C"}},  // not trimmed, not read as a comma list
      {"\"Q\",R", {"\"Q\"", "R"}},
  };
  for (const Case& c : cases) {
    QueryHost host;
    host.Answer(kSettlement, [&](QueryBytes& q) { PutSettlement(q, 506, 0, "1", c.text); });
    std::vector<std::string> names;
    EXPECT_EQ(FindSettlementByCode(0, "1", &names, nullptr), 0);
    EXPECT_EQ(names, c.names) << c.text;
  }
}

// What a caller may take of those names: none is "not found".
TEST(FindSettlementByCode, UsableNamesLeaveOutEmptyOnes) {
  struct Case {
    std::string text;
    std::vector<std::string> usable;
  } cases[] = {
      {"", {}}, {",", {}}, {"  ,\t", {}}, {",A,,B", {"A", "B"}}, {" a b ,c", {" A B ", "C"}},
  };
  for (const Case& c : cases) {
    QueryHost host;
    host.Answer(kSettlement, [&](QueryBytes& q) { PutSettlement(q, 506, 0, "1", c.text); });
    std::vector<std::string> names;
    ASSERT_EQ(FindSettlementByCode(0, "1", &names, nullptr), 0);
    EXPECT_EQ(UsableSettlementNames(names), c.usable) << c.text;
  }
}

TEST(FindSettlementByCode, NotAnsweredGivesTheStatusAndChangesNothingElse) {
  QueryHost host;
  host.OnQuery(kSettlement, [](QueryBytes& q, uint8_t*) {
    // The record is filled with a plausible name and value although the status is a failure.
    // Neither may reach the caller, so DirValue must still be 123 and not 9.
    PutSettlement(q, 506, 0, "1", "X");
    q.SetI32(193 + 502, 9);
    q.Answer(2, 0);
    return true;
  });
  std::vector<std::string> names{"old"};
  tSettlementDetails details;
  details.DirValue = 123;
  EXPECT_EQ(FindSettlementByCode(0, "1", &names, &details), 2);
  EXPECT_TRUE(names.empty()) << "the list is emptied first";
  EXPECT_EQ(details.DirValue, 123);
  // Here the handler declines the query, which the lookup reports as status 3. In the first call
  // the handler took it, and the 2 it passed to Answer came back as the status.
  host.OnQuery(kSettlement, [](QueryBytes&, uint8_t*) { return false; });
  EXPECT_EQ(FindSettlementByCode(0, "1", &names, &details), 3);
}

TEST(FindSettlementByCode, AnswerTextsWithoutTerminatorStayInTheirFields) {
  QueryHost host;
  host.Answer(kSettlement, [](QueryBytes& q) {
    const size_t e = 193;
    // 481 bytes overwrite the names, the texts and the integers up to the element's end, so no
    // zero byte is left to stop a read. The lookup must stop by field width: 129 characters for
    // the names and 81 for each text.
    q.SetBytes(e + 25, std::string(506 - 25, 'N'));     // names and everything after them
    // 193 + 506 + 413 + 93 = 1205, so this run reaches the very last byte of the record.
    q.SetBytes(193 + 506 + 413, std::string(93, 'L'));  // last text of the last element
  });
  std::vector<std::string> names;
  tSettlementDetails details;
  ASSERT_EQ(FindSettlementByCode(0, "1", &names, &details), 0);
  EXPECT_EQ(names, std::vector<std::string>{std::string(129, 'N')});
  EXPECT_EQ(details.Texts[0], std::string(81, 'N'));
  EXPECT_EQ(details.Texts[3], std::string(81, 'N'));
}

// ---- Settlements by name ----

TEST(FindSettlementsByName, RecordAsSent) {
  QueryHost host;
  std::vector<std::string> result;
  FindSettlementsByName(2, W(PT_W1251("МОС")) + std::string(200, 'x'), &result);
  ASSERT_EQ(host.Sent(kSettlement).size(), 1u);
  // The size is 193 + 101 * 158 = 16151. Only 100 elements are asked for at offset 185, yet the
  // record has room for 101, and the loop below expects the size stamp in all of them.
  QueryImage image(16151, kSettlement, -1, 2);
  // Three Cyrillic letters and 125 of the 200 x characters make 128, the longest search text sent
  // by name. The by-code query cuts the text at the same offset to 16.
  image.Text(48, W(PT_W1251("МОС")) + std::string(125, 'x'))
      .I32(181, 1)
      .I32(185, 100)
      .I32(189, 193);
  for (size_t i = 0; i < 101; ++i) image.I32(193 + i * 158, 158);
  EXPECT_TRUE(SameBytes(host.Sent(kSettlement)[0], image));
}

// A line is the code, a comma and one name, so a settlement with two matching names gives two
// lines. A name matches when it begins with the search text; an empty text or one with a percent
// sign, even "П%", lets every answered name through. The access prefix is taken off once and only
// from the front: with "8", 8495 becomes 495, 88496 becomes 8496 and 7812 stays.
TEST(FindSettlementsByName, MatchingNamesWithTheCodeWithoutAccessPrefix) {
  struct Case {
    std::string search;
    std::string prefix;  // empty: the host does not answer, "8" applies
    std::vector<std::string> lines;
  } cases[] = {
      {W(PT_W1251("МОС")),
       "",
       {W(PT_W1251("495,МОСКВА")), W(PT_W1251("495,МОСКВА-ЦЕНТР")),
        W(PT_W1251("8496,МОСКВОРЕЦК"))}},
      {W(PT_W1251("МОСКВА-")), "", {W(PT_W1251("495,МОСКВА-ЦЕНТР"))}},
      {"%",
       "",
       {W(PT_W1251("495,МОСКВА")), W(PT_W1251("495,МОСКВА-ЦЕНТР")), W(PT_W1251("8496,МОСКВОРЕЦК")),
        W(PT_W1251("7812,ПИТЕР"))}},
      {W(PT_W1251("П%")),
       "",
       {W(PT_W1251("495,МОСКВА")), W(PT_W1251("495,МОСКВА-ЦЕНТР")), W(PT_W1251("8496,МОСКВОРЕЦК")),
        W(PT_W1251("7812,ПИТЕР"))}},
      {W(PT_W1251("ПИТ")), "7", {W(PT_W1251("812,ПИТЕР"))}},
      {W(PT_W1251("мос")), "", {}},  // compared as given
      {"",
       "",
       {W(PT_W1251("495,МОСКВА")), W(PT_W1251("495,МОСКВА-ЦЕНТР")), W(PT_W1251("8496,МОСКВОРЕЦК")),
        W(PT_W1251("7812,ПИТЕР"))}},
  };
  for (const Case& c : cases) {
    QueryHost host;
    if (!c.prefix.empty()) host.AnswerAccessPrefix(c.prefix);
    host.Answer(kSettlement, [](QueryBytes& q) {
      q.SetI32(185, 3);
      // The second name is answered in mixed case and expected in capitals. The search text is not
      // converted, which is why the lower-case search finds nothing.
      PutSettlement(q, 158, 0, "8495", PT_W1251("МОСКВА,Москва-Центр"));
      PutSettlement(q, 158, 1, "88496", PT_W1251("МОСКВОРЕЦК"));
      PutSettlement(q, 158, 2, "7812", PT_W1251("ПИТЕР"));
    });
    std::vector<std::string> result{"old"};
    EXPECT_EQ(FindSettlementsByName(0, c.search, &result), 0);
    EXPECT_EQ(result, c.lines) << Cp1251ToUtf8(c.search);
  }
}

// Both spellings are answered in one element, and only the name with the searched letter may come
// back. Folding the two letters together would return two lines.
TEST(FindSettlementsByName, YoIsNotYe) {
  QueryHost host;
  host.Answer(kSettlement, [](QueryBytes& q) {
    q.SetI32(185, 1);
    PutSettlement(q, 158, 0, "8123", PT_W1251("ЕЛКИ,ЁЛКИ"));
  });
  std::vector<std::string> result;
  EXPECT_EQ(FindSettlementsByName(0, W(PT_W1251("ЁЛ")), &result), 0);
  EXPECT_EQ(result, std::vector<std::string>{W(PT_W1251("123,ЁЛКИ"))});
}

// The answered count is limited to 0 at the bottom and 101 at the top, so 102 and INT32_MAX give
// 101 lines and INT32_MIN gives none.
TEST(FindSettlementsByName, AnswerCountIsCutToTheRoomOfTheRecord) {
  struct Case {
    int32_t answered;
    size_t lines;
  } cases[] = {{0, 0}, {-1, 0}, {INT32_MIN, 0}, {101, 101}, {102, 101}, {INT32_MAX, 101}};
  for (const Case& c : cases) {
    QueryHost host;
    host.Answer(kSettlement, [&](QueryBytes& q) {
      q.SetI32(185, c.answered);
      q.SetI32(189, INT32_MAX);  // a wild element offset is not followed
      // All 101 elements hold a matching name, so the number of lines equals the count after
      // limiting.
      for (int i = 0; i < 101; ++i) PutSettlement(q, 158, i, "81", "A");
    });
    std::vector<std::string> result;
    EXPECT_EQ(FindSettlementsByName(0, "A", &result), 0);
    EXPECT_EQ(result.size(), c.lines) << c.answered;
  }
}

TEST(FindSettlementsByName, FailuresAndMissingList) {
  QueryHost host;
  // A missing list is refused with status 1 before anything is sent.
  EXPECT_EQ(FindSettlementsByName(0, "A", nullptr), 1);
  EXPECT_TRUE(host.sent.empty());
  std::vector<std::string> result{"old"};
  // No handler is registered, so the query goes unanswered and gives 3. The list is emptied all
  // the same.
  EXPECT_EQ(FindSettlementsByName(0, "A", &result), 3);
  EXPECT_TRUE(result.empty());
}

// ---- Subscribers by name ----

// One answered subscriber element.
struct Subscriber {
  std::string name, phone, street, house, flat;
};
void PutSubscriber(QueryBytes& q, int index, const Subscriber& s) {
  // Subscriber elements start after a 474-byte header and are 523 bytes long, so index 1 starts at
  // 997.
  const size_t e = 474 + static_cast<size_t>(index) * 523;
  q.SetText(e + 4, s.name);
  q.SetText(e + 109, s.phone);
  // A text at an offset the lookup should skip: if it were read, "unused" would show up in the
  // expected lines.
  q.SetText(e + 178, "unused");
  q.SetText(e + 283, s.street);
  q.SetText(e + 388, s.house);
  q.SetText(e + 403, s.flat);
}

TEST(FindSubscribersByName, RecordAsSent) {
  QueryHost host;
  std::vector<std::string> result;
  const std::string name = W(PT_W1251("ИВАНОВ")) + std::string(100, 'z');
  FindSubscribersByName(5, name, &result);
  ASSERT_EQ(host.Sent(kSubscriber).size(), 1u);
  // The size is 474 + 101 * 523 = 53297. As with settlements, 100 elements are requested and 101
  // carry their size. The name is cut to 100 characters, six Cyrillic letters and 94 of the z's.
  QueryImage image(53297, kSubscriber, -1, 5);
  image.I32(48, 1).Text(52, name.substr(0, 100)).I32(466, 100).I32(470, 474);
  for (size_t i = 0; i < 101; ++i) image.I32(474 + i * 523, 523);
  EXPECT_TRUE(SameBytes(host.Sent(kSubscriber)[0], image));
}

// Phone, street, house and flat are trimmed, the name is not. The address hangs on the street:
// without one the third item is empty even if house and flat are known, while a missing house or
// flat only drops its own part. A phone that is empty or blank suppresses the whole line.
TEST(FindSubscribersByName, LinesOfPhoneNameAndAddress) {
  const std::string kv = W(PT_W1251(" кв. "));
  const std::string lenina = W(PT_W1251("ЛЕНИНА"));
  struct Case {
    Subscriber s;
    std::vector<std::string> items;  // none: no line
  } cases[] = {
      {{"IVANOV", "1234567", lenina, "5", "12"}, {"1234567", "IVANOV", lenina + " 5" + kv + "12"}},
      {{"IVANOV", " 1234567 ", " " + lenina + " ", " 5 ", " 12 "},
       {"1234567", "IVANOV", lenina + " 5" + kv + "12"}},
      {{"IVANOV", "1", lenina, "", "12"}, {"1", "IVANOV", lenina + kv + "12"}},
      {{"IVANOV", "1", lenina, "5", ""}, {"1", "IVANOV", lenina + " 5"}},
      {{"IVANOV", "1", "", "5", "12"}, {"1", "IVANOV", ""}},
      {{" I V ", "1", "", "", ""}, {"1", " I V ", ""}},  // the name as answered
      {{"IVANOV", "", lenina, "5", "12"}, {}},
      {{"IVANOV", "   ", lenina, "5", "12"}, {}},
  };
  for (const Case& c : cases) {
    QueryHost host;
    host.Answer(kSubscriber, [&](QueryBytes& q) {
      q.SetI32(466, 1);
      PutSubscriber(q, 0, c.s);
    });
    std::vector<std::string> result{"old"};
    EXPECT_EQ(FindSubscribersByName(0, "IVANOV", &result), 0);
    if (c.items.empty()) {
      EXPECT_TRUE(result.empty()) << c.s.phone;
    } else {
      ASSERT_EQ(result.size(), 1u);
      // The line is split again before comparing, so the check concerns the items and not how the
      // list quotes them.
      EXPECT_EQ(SplitCommaList(result[0]), c.items) << Cp1251ToUtf8(result[0]);
    }
  }
}

TEST(FindSubscribersByName, AnswerCountIsCutAndTextsStayInTheirFields) {
  QueryHost host;
  host.Answer(kSubscriber, [](QueryBytes& q) {
    q.SetI32(466, 5000);
    for (int i = 0; i < 101; ++i) PutSubscriber(q, i, {"N", "1", "", "", ""});
    // The last element's fields run without terminators to the record's end.
    const size_t last = 474 + 100 * 523;
    // The run starts at 474 + 100 * 523 + 4 = 52778 and ends with the record at 53297. Reads must
    // therefore stop at the field widths: 65 for the phone, 101 for name and street, 11 for house
    // and flat.
    q.SetBytes(last + 4, std::string(523 - 4, '7'));
  });
  std::vector<std::string> result;
  EXPECT_EQ(FindSubscribersByName(0, "N", &result), 0);
  ASSERT_EQ(result.size(), 101u);
  const std::vector<std::string> items = SplitCommaList(result.back());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], std::string(65, '7'));
  EXPECT_EQ(items[1], std::string(101, '7'));
  EXPECT_EQ(items[2], std::string(101, '7') + " " + std::string(11, '7') + W(PT_W1251(" кв. ")) +
                          std::string(11, '7'));
}

TEST(FindSubscribersByName, FailuresAndMissingList) {
  QueryHost host;
  EXPECT_EQ(FindSubscribersByName(0, "A", nullptr), 1);
  EXPECT_TRUE(host.sent.empty());
  // The host answers with a complete subscriber but status 4. The status is passed on and the
  // subscriber ignored, so the list ends up empty.
  host.OnQuery(kSubscriber, [](QueryBytes& q, uint8_t*) {
    q.SetI32(466, 1);
    PutSubscriber(q, 0, {"N", "1", "", "", ""});
    q.Answer(4, 3);
    return true;
  });
  std::vector<std::string> result{"old"};
  EXPECT_EQ(FindSubscribersByName(0, "A", &result), 4);
  EXPECT_TRUE(result.empty());
}

// ---- Number translation ----

TEST(QueryNumberTranslation, RecordAsSent) {
  QueryHost host;
  tNumberForms forms;
  const std::string number(70, '9');
  QueryNumberTranslation(812, number, forms);
  ASSERT_EQ(host.Sent(kTranslation).size(), 1u);
  // The calling point goes to offset 48, and the 70-digit number is cut to 64 characters at offset
  // 56.
  EXPECT_TRUE(SameBytes(
      host.Sent(kTranslation)[0],
      QueryImage(401, kTranslation, -1, 0).I32(48, 812).I32(52, 0).Text(56, number.substr(0, 64))));
}

// When the number starts with the answered prefix, that prefix is exchanged for a different text
// in each form: 8495 1234567 becomes 7495 1234567 as the tariff number. Otherwise the tariff and
// third forms receive the number itself and the second form keeps what the caller put there. The
// result tells whether the host answered, not whether anything was replaced, so it is true for an
// empty prefix.
TEST(QueryNumberTranslation, PrefixReplacedInEachForm) {
  struct Case {
    bool answered;
    const char* prefix;
    std::string tariff, second, third;
  } cases[] = {
      {true, "8495", "74951234567", "4951234567", "84951234567"},
      {true, "8496", "84951234567", "given", "84951234567"},  // the number lacks the prefix
      {true, "", "84951234567", "given", "84951234567"},
      {false, "8495", "84951234567", "given", "84951234567"},
      {true, "84951234567", "7495", "495", "8495"},  // the whole number
  };
  for (const Case& c : cases) {
    QueryHost host;
    host.OnQuery(kTranslation, [&](QueryBytes& q, uint8_t*) {
      // The answer is written even in the case that returns false, which shows that an unanswered
      // record is not read.
      q.SetText(125, c.prefix);
      q.SetText(194, "8495");
      q.SetText(263, "7495");
      q.SetText(332, "495");
      q.Answer(0, 0);
      return c.answered;
    });
    tNumberForms forms{"x", "given", "y"};
    EXPECT_EQ(QueryNumberTranslation(1, "84951234567", forms), c.answered);
    EXPECT_EQ(forms.TariffNumber, c.tariff) << c.prefix;
    EXPECT_EQ(forms.SecondForm, c.second) << c.prefix;
    EXPECT_EQ(forms.ThirdForm, c.third) << c.prefix;
  }
}

// Nothing is sent for an empty number, but the forms still change: tariff and third become empty,
// the second stays "given".
TEST(QueryNumberTranslation, EmptyNumberIsNotAsked) {
  QueryHost host;
  tNumberForms forms{"x", "given", "y"};
  EXPECT_FALSE(QueryNumberTranslation(1, "", forms));
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(forms.TariffNumber, "");
  EXPECT_EQ(forms.ThirdForm, "");
  EXPECT_EQ(forms.SecondForm, "given");
}

TEST(QueryNumberTranslation, AnswersWithoutTerminatorAreCutAt64) {
  QueryHost host;
  host.Answer(kTranslation, [](QueryBytes& q) {
    q.SetText(125, "8");
    // The 207 bytes cover three replacement fields of 69 bytes each. Every one is cut at 64
    // characters before the rest of the number, "123", is appended.
    q.SetBytes(194, std::string(401 - 194, 't'));  // every replacement, to the record's end
  });
  tNumberForms forms;
  QueryNumberTranslation(1, "8123", forms);
  const std::string replaced = std::string(64, 't') + "123";
  EXPECT_EQ(forms.ThirdForm, replaced);
  EXPECT_EQ(forms.TariffNumber, replaced);
  EXPECT_EQ(forms.SecondForm, replaced);
}

}  // namespace
}  // namespace pt
