// tBlankTarSession against a fake tariff subsystem that reads the query records at the offsets
// the tariff subsystem expects them (spelled out here, independently of the module's layouts).
#include "tariff/blank_tar_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/fake_query_host.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "tariff/fake_blank.h"

namespace pt {
namespace {

using fake::At;
using fake::FakeBlank;
using fake::kKeyHi;
using fake::kKeyLo;
using fake::MinuteMiddle;
using fake::QueryBytes;
using fake::QueryHost;
using fake::QueryImage;
using fake::SameBytes;

// Function numbers the session writes into its records, at offset 4 of the header as the session
// info test reads it back. The host matches its answers by them.
constexpr int32_t kCallingPoint = 5, kSessionInfo = 21, kServiceList = 70, kPermittedDuration = 71,
                  kTalkCost = 72, kServicesCost = 31, kItemCharges = 80;

// ---- Calling point (function 5) ----

TEST(BlankTarSession, CallingPointSendsItsRecordAndKeepsTheAnswers) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  host.Answer(kCallingPoint, [](QueryBytes& q) {
    q.SetI32(182, 42);
    q.SetText(190, "495");
  });
  // The calling point query sends the time as given, fraction included. The duration and price
  // queries further down send the middle of its minute instead.
  const double t = At(10, 15, 5, 250);
  // Both texts are too long for the record: the number is cut from 40 to 32 characters and the
  // route from 70 to 64.
  const std::string number(40, '7');
  const std::string route(70, 'r');
  EXPECT_TRUE(session.QueryCallingPoint(12, number, t, route, 4, 9, 11, 0x5A5A));
  ASSERT_EQ(host.Sent(kCallingPoint).size(), 1u);
  // The arguments do not stand in the record in call order: the first one, 12, goes to 60, behind
  // the later 4 at 56, and 9 and 11 lie between the number and the route. Different values for
  // each make a swap visible.
  EXPECT_TRUE(SameBytes(host.Sent(kCallingPoint)[0], QueryImage(263, kCallingPoint, kKeyLo, kKeyHi)
                                                         .F64(48, t)
                                                         .I32(56, 4)
                                                         .I32(60, 12)
                                                         .Text(64, number.substr(0, 32))
                                                         .I32(101, 9)
                                                         .I32(105, 11)
                                                         .Text(109, route.substr(0, 64))
                                                         .I32(178, 0x5A5A)));
  EXPECT_EQ(session.TariffParam(), 42);
  EXPECT_EQ(session.GetTarParam(), 42);
  EXPECT_EQ(session.GetTarCode(), "495");
}

TEST(BlankTarSession, CallingPointWithoutTimeSendsNow) {
  const double now = At(9, 0, 1, 500);
  ScopedFakeClock clock(now);
  // Zero and a negative time both count as not given, and the clock's time is sent unrounded in
  // their place.
  for (double given : {0.0, -3.5}) {
    QueryHost host;
    FakeBlank blank;
    tBlankTarSession session(blank);
    session.QueryCallingPoint(1, "1", given, "", 0, 0, 0, 0);
    ASSERT_EQ(host.Sent(kCallingPoint).size(), 1u);
    EXPECT_EQ(host.Sent(kCallingPoint)[0].View().F64(48), now) << given;
  }
}

// The parameter and the code learned from a calling point win over the blank's, except where they
// hold their empty values, -1 and an empty text. Callers may therefore not treat a parameter of 0
// as missing.
TEST(BlankTarSession, TariffAnswersFallBackToTheBlanksOwn) {
  struct Case {
    bool answered;
    int32_t param;
    const char* code;
    int32_t expectedParam;
    std::string expectedCode;
  } cases[] = {
      {true, 0, "812", 0, "812"},     // 0 is a tariff parameter of its own
      {true, -1, "", 5, "BLANK"},     // nothing learned: the blank's
      {false, 9, "999", 5, "BLANK"},  // not answered: nothing kept
  };
  for (const Case& c : cases) {
    QueryHost host;
    FakeBlank blank;
    blank.tarParam = 5;
    blank.tarCode = "BLANK";
    tBlankTarSession session(blank);
    // The host returns true in the third case as well and only sets status 2. A failing status
    // makes the query fail, and the 9 and "999" already in the record are ignored.
    host.OnQuery(kCallingPoint, [&](QueryBytes& q, uint8_t*) {
      q.SetI32(182, c.param);
      q.SetText(190, c.code);
      q.Answer(c.answered ? 0 : 2, 0);
      return true;
    });
    EXPECT_EQ(session.QueryCallingPoint(1, "1", At(9, 0, 0), "", 0, 0, 0, 0), c.answered);
    EXPECT_EQ(session.GetTarParam(), c.expectedParam) << c.code;
    EXPECT_EQ(session.GetTarCode(), c.expectedCode) << c.code;
  }
}

TEST(BlankTarSession, CallingPointTariffCodeWithoutTerminatorIsCutAt65) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  // The host fills the code area and everything behind it to the record's end.
  host.Answer(kCallingPoint, [](QueryBytes& q) { q.SetBytes(190, std::string(263 - 190, 'C')); });
  ASSERT_TRUE(session.QueryCallingPoint(1, "1", At(9, 0, 0), "", 0, 0, 0, 0));
  EXPECT_EQ(session.GetTarCode(), std::string(65, 'C'));
}

// Both caches are tied to the calling point, so any attempt to query it drops them. If a failed
// query left them in place, the next calls would still get the earlier duration and cost.
TEST(BlankTarSession, CallingPointEmptiesBothCachesAlsoWhenItFails) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  host.Answer(kPermittedDuration, [](QueryBytes& q) { q.SetI32(1162, 300); });
  host.Answer(kTalkCost, [](QueryBytes& q) { q.SetI64(1198, 50000); });
  const double t = At(10, 15, 5);
  // Asks both queries with fixed arguments. Their answers, 300 and 50000, are positive and so are
  // kept, which makes the second call answer from the caches.
  auto ask = [&] {
    session.CalcPermittedDuration(12, "S", t, "7495", 3, 0, nullptr);
    session.CalcTalkCost(12, "S", t, "7495", 3, 60, 0, nullptr);
  };
  ask();
  ask();
  EXPECT_EQ(host.Sent(kPermittedDuration).size(), 1u);
  EXPECT_EQ(host.Sent(kTalkCost).size(), 1u);
  EXPECT_FALSE(session.QueryCallingPoint(1, "1", t, "", 0, 0, 0, 0)) << "not answered";
  ask();
  EXPECT_EQ(host.Sent(kPermittedDuration).size(), 2u);
  EXPECT_EQ(host.Sent(kTalkCost).size(), 2u);
}

// ---- Session info (function 21) ----

TEST(BlankTarSession, SessionInfoSendsItsOwnRecordAndCopiesTheAnswerIntoTheBuffer) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  // These four bytes end at 104, so they are complete even in the case with the smaller room.
  host.Answer(kSessionInfo, [](QueryBytes& q) { q.SetI32(100, 0x01020304); });
  struct Case {
    int32_t room;
    size_t copied;
  } cases[] = {{200, 109}, {104, 104}, {0, 0}, {-5, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(256, 0xEE);
    StoreI32(buffer.data(), c.room);
    ASSERT_TRUE(session.QuerySessionInfo(buffer.data()));
    if (c.copied == 0) {
      EXPECT_EQ(LoadI32(buffer.data()), c.room) << "nothing copied";
    } else {
      EXPECT_EQ(LoadI32(buffer.data()), 109) << "QSize";
      EXPECT_EQ(LoadI32(buffer.data() + 4), kSessionInfo);
      EXPECT_EQ(LoadI32(buffer.data() + 100), 0x01020304) << c.room;
    }
    // With nothing copied, the first four bytes still hold the room stored by the test, so the
    // check for untouched 0xEE bytes starts behind them.
    const size_t from = std::max<size_t>(c.copied, 4);
    EXPECT_EQ(
        std::vector<uint8_t>(buffer.begin() + static_cast<std::ptrdiff_t>(from), buffer.end()),
        std::vector<uint8_t>(256 - from, 0xEE))
        << c.room;
  }
  // The record sent is built by the session and takes nothing from the buffer, which serves only
  // for the answer.
  EXPECT_TRUE(SameBytes(host.Sent(kSessionInfo)[0], QueryImage(109, kSessionInfo, kKeyLo, kKeyHi)));
  // The query is sent and succeeds without a buffer too; only the copying is left out.
  EXPECT_TRUE(session.QuerySessionInfo(nullptr));
}

// With no answer, even the room in the first four bytes stays, so the same buffer can be passed
// again.
TEST(BlankTarSession, SessionInfoNotAnsweredLeavesTheBuffer) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  std::vector<uint8_t> buffer(120, 0xEE);
  StoreI32(buffer.data(), 120);
  const std::vector<uint8_t> before = buffer;
  EXPECT_FALSE(session.QuerySessionInfo(buffer.data()));
  EXPECT_EQ(buffer, before);
}

// ---- Service list (function 70) ----

// Writes one answered element of the service list.
void PutItem(QueryBytes& q, int index, uint16_t number, std::string_view code,
             std::string_view name) {
  // Elements are 76 bytes long and start at 60, so index 2 begins at 212, with its number at 216,
  // code at 220 and name at 236. The first four bytes of an element hold its size, which the
  // session fills in before sending.
  const size_t e = 60 + static_cast<size_t>(index) * 76;
  q.SetU16(e + 4, number);
  q.SetText(e + 8, code);
  q.SetText(e + 24, name);
}

TEST(BlankTarSession, ServiceListSendsRoomAndElementSizes) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  tServiceList list;
  session.QueryServiceList(3, &list);
  ASSERT_EQ(host.Sent(kServiceList).size(), 1u);
  // 7660 is 60 bytes up to the first element plus 100 elements of 76.
  QueryImage image(7660, kServiceList, kKeyLo, kKeyHi);
  // The field at 52 carries the room for 100 elements on the way out and the number of elements
  // found on the way back. 56 holds the offset of the first element.
  image.I32(48, 3).I32(52, 100).I32(56, 60);
  for (size_t i = 0; i < 100; ++i) image.I32(60 + i * 76, 76);
  EXPECT_TRUE(SameBytes(host.Sent(kServiceList)[0], image));
}

TEST(BlankTarSession, ServiceListReadsCodesNumbersGroupsAndFlags) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  // The three names cover a group number, flags and neither. The "@" closing "!12@" adds no flag,
  // while a leading "@^" gives flags of 3 together.
  host.Answer(kServiceList, [](QueryBytes& q) {
    q.SetI32(52, 3);
    PutItem(q, 0, 16, "SVC", PT_W1251("!12@Будильник"));
    PutItem(q, 1, 1000, "NOTE", "@^word");
    PutItem(q, 2, 0xFFFF, "LAST", "plain");
  });
  // A successful query replaces what the list held before, so "old" must be gone afterwards.
  tServiceList list{{"old", 1}};
  ASSERT_TRUE(session.QueryServiceList(3, &list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Code, "SVC");
  // The value packs the number above bit 16, the group into bits 8 to 15 and the flags below: 16
  // and group 12 give 1048576 + 3072 = 1051648.
  EXPECT_EQ(list[0].Value, 16 * 65536 + 12 * 256);
  EXPECT_EQ(list[1].Code, "NOTE");
  EXPECT_EQ(list[1].Value, 1000 * 65536 + 3);
  EXPECT_EQ(list[2].Code, "LAST");
  // The largest 16-bit number fills the whole upper half of the value, so it is read back through
  // ServiceItemNumber, which has to give 65535 and not -1.
  EXPECT_EQ(ServiceItemNumber(list[2].Value), 0xFFFF);
  EXPECT_EQ(list[2].Value & 0xFFFF, 0);
}

// The answered count is limited to 0 to 100 before it is used. A negative one gives an empty list
// and still counts as success; one above 100 gives the 100 elements the record can hold.
TEST(BlankTarSession, ServiceListTakesTheAnsweredCountOnlyWithinTheRecord) {
  struct Case {
    int32_t answered;
    size_t expected;
  } cases[] = {{0, 0}, {-1, 0}, {INT32_MIN, 0}, {100, 100}, {101, 100}, {INT32_MAX, 100}};
  for (const Case& c : cases) {
    QueryHost host;
    FakeBlank blank;
    tBlankTarSession session(blank);
    host.Answer(kServiceList, [&](QueryBytes& q) {
      q.SetI32(52, c.answered);
      q.SetI32(56, 1 << 30);  // a wild element offset is not followed
      // Fills all 100 elements in each case, so the size of the list depends on the answered count
      // alone.
      for (int i = 0; i < 100; ++i) PutItem(q, i, static_cast<uint16_t>(i), "C", "n");
    });
    tServiceList list{{"old", 1}};
    ASSERT_TRUE(session.QueryServiceList(3, &list)) << c.answered;
    EXPECT_EQ(list.size(), c.expected) << c.answered;
  }
}

TEST(BlankTarSession, ServiceListTextsWithoutTerminatorAreCutAtTheirCapacity) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  host.Answer(kServiceList, [](QueryBytes& q) {
    q.SetI32(52, 1);
    // The code runs over its 12 characters into the name's area; the name fills its area and
    // the rest of the element.
    q.SetBytes(60 + 8, std::string(16, 'K'));
    // The name starts at 24 of 76 bytes, so these 52 characters reach the end of the element. Only
    // 48 of them belong to the name: "!7" and 46 nines.
    q.SetBytes(60 + 24, "!7" + std::string(50, '9'));
  });
  tServiceList list;
  ASSERT_TRUE(session.QueryServiceList(3, &list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Code, std::string(12, 'K'));
  // The host wrote no number, hence the 0. The group and flags are expected to be what the marker
  // parser makes of the cut name, so the overlong digits are judged by the same rule on both
  // sides.
  EXPECT_EQ(list[0].Value, ServiceItemValue(0, ParseServiceMarkers("!7" + std::string(46, '9'))));
}

// Without a list there is nowhere to put an answer, so no query goes out. With a list, the
// contents are replaced only after an answer, so a caller keeps its earlier services when the
// query fails.
TEST(BlankTarSession, ServiceListFailuresLeaveTheList) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  EXPECT_FALSE(session.QueryServiceList(3, nullptr));
  EXPECT_TRUE(host.sent.empty()) << "no list: nothing is asked";
  tServiceList list{{"old", 7}};
  EXPECT_FALSE(session.QueryServiceList(3, &list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Code, "old");
}

// These three queries go out even for a blank without a key, with -1 in both key halves. The
// duration and price queries return early in that case.
TEST(BlankTarSession, QueriesWithoutShortCutAreSentWithNoKey) {
  QueryHost host;
  FakeBlank blank;
  blank.key = kNoDbKey;
  tBlankTarSession session(blank);
  tServiceList list;
  session.QueryServiceList(3, &list);
  session.QueryCallingPoint(1, "1", At(9, 0, 0), "", 0, 0, 0, 0);
  session.QuerySessionInfo(nullptr);
  ASSERT_EQ(host.sent.size(), 3u);
  for (const fake::SentQuery& q : host.sent) {
    EXPECT_EQ(q.View().I32(16), -1) << q.Function();
    EXPECT_EQ(q.View().I32(20), -1) << q.Function();
  }
}

// ---- Permitted duration (function 71) ----

TEST(BlankTarSession, PermittedDurationRecord) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  // The answer is written at 1162, between the last argument at 1158 and the channel at 1170.
  host.Answer(kPermittedDuration, [](QueryBytes& q) { q.SetI32(1162, 600); });
  const double t = At(10, 15, 5, 700);
  const std::string services(1100, 's');
  const std::string number(70, '7');
  int32_t rc = -1;
  EXPECT_EQ(session.CalcPermittedDuration(12, services, t, number, 6, 2, &rc), 600);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(host.Sent(kPermittedDuration).size(), 1u);
  EXPECT_TRUE(SameBytes(host.Sent(kPermittedDuration)[0],
                        QueryImage(1174, kPermittedDuration, kKeyLo, kKeyHi)
                            .I32(48, 12)
                            .F64(52, MinuteMiddle(t))
                            .Text(60, services.substr(0, 1024))
                            .Text(1089, number.substr(0, 64))
                            .I32(1158, 2)
                            .I32(1170, 6)));
}

// The cache compares the minute, not the exact time, which works because the record itself carries
// the middle of the minute. 10:15:30 after 10:15:59 is still a hit; 10:16:01 is not, although only
// two seconds have passed since 10:15:59.
TEST(BlankTarSession, PermittedDurationIsAskedOncePerMinuteForTheSameArguments) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  host.OnQuery(kPermittedDuration, [](QueryBytes& q, uint8_t*) {
    q.SetI32(1162, 240);
    // Status 0 makes the query succeed; the 17 is a separate result code that has to be stored
    // along with the duration.
    q.Answer(0, 17);
    return true;
  });
  struct Step {
    double time;
    int32_t channel;
    size_t queries;
  } steps[] = {
      {At(10, 15, 5), 3, 1},  {At(10, 15, 55), 3, 1},  // same minute: from the cache
      {At(10, 15, 59), 4, 2},                          // another channel
      {At(10, 15, 30), 4, 2}, {At(10, 16, 1), 4, 3},   // the next minute
  };
  for (const Step& s : steps) {
    int32_t rc = -1;
    EXPECT_EQ(session.CalcPermittedDuration(12, "S", s.time, "7495", s.channel, 0, &rc), 240);
    EXPECT_EQ(rc, 17) << "the result code comes with the cached answer too";
    EXPECT_EQ(host.Sent(kPermittedDuration).size(), s.queries);
  }
}

// Only a positive duration is cached. Zero and -30 are passed on as they are but asked again, so a
// later permission is noticed at once. Without an answer the result is 0 with RC_EXCEPTION, and
// the 500 in the record is not used.
TEST(BlankTarSession, PermittedDurationOfZeroOrAFailureIsNotKept) {
  struct Case {
    bool answered;
    int32_t duration;
    int32_t expected;
    int32_t expectedRc;
  } cases[] = {{true, 0, 0, 0}, {true, -30, -30, 0}, {false, 500, 0, RC_EXCEPTION}};
  for (const Case& c : cases) {
    QueryHost host;
    FakeBlank blank;
    tBlankTarSession session(blank);
    host.OnQuery(kPermittedDuration, [&](QueryBytes& q, uint8_t*) {
      q.SetI32(1162, c.duration);
      q.Answer(0, 0);
      return c.answered;
    });
    for (size_t ask = 1; ask <= 2; ++ask) {
      int32_t rc = -1;
      EXPECT_EQ(session.CalcPermittedDuration(12, "S", At(10, 15, 5), "", 3, 0, &rc), c.expected);
      EXPECT_EQ(rc, c.expectedRc);
      EXPECT_EQ(host.Sent(kPermittedDuration).size(), ask) << "asked again each time";
    }
  }
}

// No key, or neither services nor a number, gives 0 without a query. The result code keeps the
// caller's value then, so callers have to set it beforehand if they read it.
TEST(BlankTarSession, PermittedDurationShortCuts) {
  struct Case {
    int64_t key;
    const char* services;
    const char* number;
  } cases[] = {{kNoDbKey, "S", "7495"}, {MakeDbKey(77, 3), "", ""}};
  for (const Case& c : cases) {
    QueryHost host;
    host.Answer(kPermittedDuration, [](QueryBytes& q) { q.SetI32(1162, 99); });
    FakeBlank blank;
    blank.key = c.key;
    tBlankTarSession session(blank);
    int32_t rc = -7;
    EXPECT_EQ(session.CalcPermittedDuration(12, c.services, At(10, 0, 0), c.number, 1, 0, &rc), 0);
    EXPECT_EQ(rc, -7) << "the result code is not written";
    EXPECT_TRUE(host.sent.empty());
  }
}

// ---- Talk cost (function 72) ----

TEST(BlankTarSession, TalkCostRecord) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  host.Answer(kTalkCost, [](QueryBytes& q) { q.SetI64(1198, 123456); });
  const double t = At(10, 15, 5);
  const std::string number(66, '8');
  const std::string services(1030, 'x');
  EXPECT_EQ(session.CalcTalkCost(12, services, t, number, 6, 125, 2, nullptr), 123456);
  ASSERT_EQ(host.Sent(kTalkCost).size(), 1u);
  // The values at 1174, 1178 and 1182 are themselves offsets into the record: the time stands at
  // 1186, the duration at 1194 and the cost at 1198. The cost goes out preset to -10000; the image
  // shows that preset and not 123456 because Sent keeps the record as it was before the answer.
  EXPECT_TRUE(SameBytes(host.Sent(kTalkCost)[0], QueryImage(1206, kTalkCost, kKeyLo, kKeyHi)
                                                     .I32(48, 12)
                                                     .I32(52, 2)
                                                     .Text(56, number.substr(0, 64))
                                                     .Text(125, services.substr(0, 1024))
                                                     .I32(1162, 1)
                                                     .I32(1166, 1)
                                                     .I32(1170, 6)
                                                     .I32(1174, 1186)
                                                     .I32(1178, 1194)
                                                     .I32(1182, 1198)
                                                     .F64(1186, MinuteMiddle(t))
                                                     .I32(1194, 125)
                                                     .I64(1198, -10000)));
}

TEST(BlankTarSession, TalkCostAskedAt101505And101555OnceAndAgainAt101601) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  host.Answer(kTalkCost, [](QueryBytes& q) { q.SetI64(1198, 70000); });
  struct Step {
    double time;
    size_t queries;
  } steps[] = {{At(10, 15, 5), 1}, {At(10, 15, 55), 1}, {At(10, 16, 1), 2}};
  for (const Step& s : steps) {
    EXPECT_EQ(session.CalcTalkCost(12, "S1", s.time, "74951234567", 3, 60, 0, nullptr), 70000);
    EXPECT_EQ(host.Sent(kTalkCost).size(), s.queries);
  }
  // Three calls left two records, so index 1 belongs to the call at 10:16:01.
  const std::vector<fake::SentQuery> sent = host.Sent(kTalkCost);
  EXPECT_EQ(sent[0].View().F64(1186), MinuteMiddle(At(10, 15, 5)));
  EXPECT_EQ(sent[1].View().F64(1186), MinuteMiddle(At(10, 16, 1)));
}

// Each variant differs from the base call in exactly one argument. If the cache ignored one of
// them, that variant would wrongly get the base call's cost.
TEST(BlankTarSession, TalkCostCacheHoldsForEveryArgument) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  host.Answer(kTalkCost, [](QueryBytes& q) { q.SetI64(1198, 100); });
  const double t = At(10, 15, 5);
  session.CalcTalkCost(12, "S", t, "7495", 3, 60, 0, nullptr);
  struct Variant {
    int32_t kind;
    const char* services;
    const char* number;
    int32_t channel;
    int32_t duration;
    int32_t mode;
  } variants[] = {{13, "S", "7495", 3, 60, 0}, {12, "T", "7495", 3, 60, 0},
                  {12, "S", "7496", 3, 60, 0}, {12, "S", "7495", 4, 60, 0},
                  {12, "S", "7495", 3, 61, 0}, {12, "S", "7495", 3, 60, 2}};
  size_t expected = 1;
  for (const Variant& v : variants) {
    session.CalcTalkCost(12, "S", t, "7495", 3, 60, 0, nullptr);  // refills the cache
    // Counted after the base call, because that call may be answered from the cache or sent again,
    // depending on what the variant before it left there.
    expected = host.Sent(kTalkCost).size();
    session.CalcTalkCost(v.kind, v.services, t, v.number, v.channel, v.duration, v.mode, nullptr);
    EXPECT_EQ(host.Sent(kTalkCost).size(), expected + 1) << v.services << v.number << v.kind;
  }
}

// A query is worth sending if there are services, or a positive duration with either a number or
// kind 14. Otherwise the cost is 0 and the result code stays untouched. For example, "7495" for 60
// seconds is asked, but for 0 seconds it is not.
TEST(BlankTarSession, TalkCostShortCutsAndDurations) {
  struct Case {
    int32_t kind;
    const char* services;
    const char* number;
    int32_t duration;
    bool sent;
    int32_t sentDuration;
  } cases[] = {
      {12, "", "7495", 0, false, 0},  // a number without a talk costs nothing
      {12, "", "7495", -5, false, 0},
      {12, "", "", 60, false, 0},  // nothing to price
      {12, "", "7495", 60, true, 60},
      {14, "", "", 60, true, 60},  // kind 14 needs no number
      {14, "", "", 0, false, 0},
      {12, "S", "", 0, true, 0},        // services are priced without a talk
      {12, "S", "7495", -20, true, 0},  // a negative duration goes as 0
  };
  for (const Case& c : cases) {
    QueryHost host;
    FakeBlank blank;
    tBlankTarSession session(blank);
    host.Answer(kTalkCost, [](QueryBytes& q) { q.SetI64(1198, 500); });
    int32_t rc = -7;
    const Money cost =
        session.CalcTalkCost(c.kind, c.services, At(10, 0, 0), c.number, 1, c.duration, 0, &rc);
    // Stops the test on a wrong count, since the check below reads the first record and needs one
    // to be there.
    ASSERT_EQ(host.Sent(kTalkCost).size(), c.sent ? 1u : 0u) << c.services << c.number;
    EXPECT_EQ(cost, c.sent ? 500 : 0);
    EXPECT_EQ(rc, c.sent ? 0 : -7);
    if (c.sent) {
      EXPECT_EQ(host.Sent(kTalkCost)[0].View().I32(1194), c.sentDuration);
    }
  }
}

// Negative costs are returned but not cached, so the next call tries again. An answer that leaves
// the cost field alone returns the preset -10000, and so does a missing answer, even though 700
// was written.
TEST(BlankTarSession, TalkCostWithoutPriceOrAnswerIsNotKept) {
  struct Case {
    bool answered;
    bool writesCost;
    Money answer;
    Money expected;
  } cases[] = {
      {true, true, -10000, -10000},  // no price found
      {true, true, -1, -1},
      {true, false, 0, -10000},    // answered without a cost: the preset stands
      {false, true, 700, -10000},  // not answered
  };
  for (const Case& c : cases) {
    QueryHost host;
    FakeBlank blank;
    tBlankTarSession session(blank);
    host.OnQuery(kTalkCost, [&](QueryBytes& q, uint8_t*) {
      if (c.writesCost) q.SetI64(1198, c.answer);
      q.Answer(0, 0);
      return c.answered;
    });
    EXPECT_EQ(session.CalcTalkCost(12, "S", At(10, 0, 0), "7", 1, 60, 0, nullptr), c.expected);
    EXPECT_EQ(session.CalcTalkCost(12, "S", At(10, 0, 0), "7", 1, 60, 0, nullptr), c.expected);
    EXPECT_EQ(host.Sent(kTalkCost).size(), 2u) << "asked again";
  }
}

TEST(BlankTarSession, TalkCostWithoutKeyIsUnknownAndNotAsked) {
  QueryHost host;
  FakeBlank blank;
  blank.key = kNoDbKey;
  tBlankTarSession session(blank);
  int32_t rc = -7;
  // Without a key the cost is kNoPrice and not 0, which would read as a free talk; the permitted
  // duration gives 0 in the same situation.
  EXPECT_EQ(session.CalcTalkCost(12, "S", At(10, 0, 0), "7495", 1, 60, 0, &rc), kNoPrice);
  EXPECT_EQ(rc, -7);
  EXPECT_TRUE(host.sent.empty());
}

// ---- Services cost (function 31) ----

TEST(BlankTarSession, ServicesCostRecord) {
  QueryHost host;
  FakeBlank blank;
  // Uses a key of its own, since its lower half appears twice: in the header and again at 48 in
  // the body.
  blank.key = MakeDbKey(0x12345678, 2);
  tBlankTarSession session(blank);
  host.Answer(kServicesCost, [](QueryBytes& q) { q.SetI64(1178, 25000); });
  const double t = At(23, 59, 59, 900);
  const std::string number(64, '7');
  // The number is one character over the 64 that fit, so the "9" is cut off. The last two
  // arguments go into the record in reverse order, 0 at 1162 and -1 at 1166.
  EXPECT_EQ(session.CalcServicesCost(12, "S1,S2", t, number + "9", -1, 0), 25000);
  ASSERT_EQ(host.Sent(kServicesCost).size(), 1u);
  EXPECT_TRUE(SameBytes(host.Sent(kServicesCost)[0], QueryImage(1190, kServicesCost, 0x12345678, 2)
                                                         .I32(48, 0x12345678)
                                                         .I32(52, 12)
                                                         .F64(56, MinuteMiddle(t))
                                                         .Text(64, number)
                                                         .Text(133, "S1,S2")
                                                         .I32(1162, 0)
                                                         .I32(1166, -1)));
}

// A result of 0 means there was nothing to price or the answer said so; a query that failed or
// could not be sent gives kNoPrice. Unlike a talk, a number alone is enough to ask here, as no
// duration is involved.
TEST(BlankTarSession, ServicesCostThatCannotBeAskedIsNoPrice) {
  // Answering 0 here would let the ordered services be charged as free.
  struct Case {
    int64_t key;
    const char* services;
    const char* number;
    bool answered;
    bool sent;
    Money expected;
  } cases[] = {
      {MakeDbKey(77, 3), "S", "", false, true, kNoPrice},
      {kNoDbKey, "S", "7495", true, false, kNoPrice},
      {MakeDbKey(77, 3), "", "", true, false, 0},  // nothing to price
      {MakeDbKey(77, 3), "", "7495", true, true, 900},
  };
  for (const Case& c : cases) {
    QueryHost host;
    FakeBlank blank;
    blank.key = c.key;
    tBlankTarSession session(blank);
    host.OnQuery(kServicesCost, [&](QueryBytes& q, uint8_t*) {
      q.SetI64(1178, 900);
      q.Answer(0, 0);
      return c.answered;
    });
    EXPECT_EQ(session.CalcServicesCost(12, c.services, At(10, 0, 0), c.number, -1, 0), c.expected);
    EXPECT_EQ(host.Sent(kServicesCost).size(), c.sent ? 1u : 0u);
  }
}

// The answer is positive and the arguments are the same, which the talk cost would serve from its
// cache. Here each call reaches the tariff subsystem.
TEST(BlankTarSession, ServicesCostHasNoCache) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  host.Answer(kServicesCost, [](QueryBytes& q) { q.SetI64(1178, 5); });
  session.CalcServicesCost(12, "S", At(10, 0, 0), "", -1, 0);
  session.CalcServicesCost(12, "S", At(10, 0, 0), "", -1, 0);
  EXPECT_EQ(host.Sent(kServicesCost).size(), 2u);
}

// ---- Item charges (function 80) ----

TEST(BlankTarSession, ItemChargesPacksTheGivenItems) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  host.OnQuery(kItemCharges, [](QueryBytes& q, uint8_t*) {
    q.SetI32(64, 31);
    q.Answer(0, 6);
    return true;
  });
  const double t = At(12, 0, 40);
  const tItemCharge none;
  const tItemCharge item{std::string(70, 'a'), std::string(1030, 'b'), 5, -6};
  int32_t rc = -1;
  EXPECT_EQ(session.QueryItemCharges(9, t, none, item, &rc), 31);
  EXPECT_EQ(rc, 6);
  ASSERT_EQ(host.Sent(kItemCharges).size(), 1u);
  EXPECT_TRUE(SameBytes(host.Sent(kItemCharges)[0], QueryImage(2300, kItemCharges, kKeyLo, kKeyHi)
                                                        .I32(48, kKeyLo)
                                                        .I32(52, 9)
                                                        .F64(56, MinuteMiddle(t))
                                                        .I32(72, 1)
                                                        .I32(76, 80)
                                                        .I32(80, 1110)
                                                        .Text(84, std::string(64, 'a'))
                                                        .Text(153, std::string(1024, 'b'))
                                                        .I32(80 + 1102, 5)
                                                        .I32(80 + 1106, -6)));

  // One text is enough for an item to count, whichever of the two it is. The second item starts at
  // 80 + 1110 = 1190, so its second text stands at 1190 + 73 = 1263.
  session.QueryItemCharges(9, t, tItemCharge{"x", "", 1, 2}, tItemCharge{"", "y", 3, 4}, nullptr);
  const fake::QueryBytes two = host.Sent(kItemCharges)[1].View();
  EXPECT_EQ(two.I32(72), 2);
  EXPECT_EQ(two.Text(84, 65), "x");
  EXPECT_EQ(two.I32(80 + 1110), 1110);
  EXPECT_EQ(two.Text(80 + 1110 + 73, 1025), "y");
  EXPECT_EQ(two.I32(80 + 1110 + 1106), 4);
}

// Nothing to ask about, no key and no answer all give 0, so the return value alone does not tell
// these cases apart.
TEST(BlankTarSession, ItemChargesShortCuts) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  EXPECT_EQ(session.QueryItemCharges(1, At(9, 0, 0), {}, {}, nullptr), 0);
  // The key is changed after the session was created and still takes effect, so the session asks
  // the blank for it on each call and does not keep the one from its construction.
  blank.key = kNoDbKey;
  EXPECT_EQ(session.QueryItemCharges(1, At(9, 0, 0), {"a", "b", 1, 1}, {}, nullptr), 0);
  EXPECT_TRUE(host.sent.empty());
  blank.key = MakeDbKey(1, 1);
  EXPECT_EQ(session.QueryItemCharges(1, At(9, 0, 0), {"a", "b", 1, 1}, {}, nullptr), 0)
      << "not answered";
}

// ---- Keys and error texts ----

TEST(BlankTarSession, DatabaseIndexOfTheKey) {
  struct Case {
    int64_t key;
    int32_t index;
  } cases[] = {{MakeDbKey(5, 3), 3},
               {MakeDbKeyFromHalves(5, 0x23), 3},
               {MakeDbKeyFromHalves(5, 0x0F), -1},
               {kNoDbKey, -1},
               {MakeDbKey(5, 0), 0}};
  for (const Case& c : cases) {
    FakeBlank blank;
    blank.key = c.key;
    tBlankTarSession session(blank);
    EXPECT_EQ(session.GetDbIndex(), c.index) << c.key;
    EXPECT_EQ(session.GetDbKey(), c.key);
  }
}

TEST(BlankTarSession, ErrorTextIsAskedWithTheDatabaseAndTheBlanksErrorCode) {
  QueryHost host;
  FakeBlank blank;
  blank.tarError = 44;
  tBlankTarSession session(blank);
  // Asked before any handler is registered. The request is still recorded, which is why two are
  // expected below and the second one is examined.
  EXPECT_EQ(session.GetErrorText(), "") << "unanswered";
  host.On(PT_REQ_GET_TARIFF_ERROR_TEXT, [](uint32_t, uint8_t* r) {
    // The text starts at 17 in a record of 1046 bytes, behind the upper key half at 9 and the
    // error code at 13. It comes back in the same code page, without conversion.
    std::strcpy(reinterpret_cast<char*>(r + 17), PT_W1251("Нет денег").data());
    return 1;
  });
  EXPECT_EQ(session.GetErrorText(), PT_W1251("Нет денег"));
  const std::vector<fake::SeenRequest> seen = host.With(PT_REQ_GET_TARIFF_ERROR_TEXT);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].record.size(), 1046u);
  EXPECT_EQ(LoadI32(seen[1].record.data() + 9), kKeyHi);
  EXPECT_EQ(LoadI32(seen[1].record.data() + 13), 44);
  EXPECT_EQ(session.GetTarErrorCode(), 44);
}

}  // namespace
}  // namespace pt
