// QueryRecord: the record is the bound of every field, text and count the host answers.
#include "wire/query_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fixtures/fake_query_host.h"

namespace pt {
namespace {

using fake::QueryBytes;
using fake::QueryHost;

// Checks that QueryRecord keeps its own size as the limit for reading and writing, whatever
// offset, capacity or answer it is given. Most tests work on a bare record; the last two pass one
// through Run to a fake host, which changes the record in place and sets the status and result
// code.
TEST(QueryRecord, StartsZeroWithItsSize) {
  QueryRecord q(60);
  EXPECT_EQ(q.Size(), 60u);
  EXPECT_EQ(q.I32(0), 60);
  // Bytes 0 to 3 hold the size, so the zeros are checked from 4 on.
  for (size_t i = 4; i < q.Size(); ++i) EXPECT_EQ(q.U8(i), 0) << i;
  EXPECT_EQ(QueryRecord(10).Size(), 48u) << "never shorter than the header";
}

TEST(QueryRecord, TextsAreCutToTheirCapacityAndTerminated) {
  struct Case {
    std::string text;
    size_t capacity;
    std::string written;
  } cases[] = {
      {"12345", 3, "123"},
      {"12", 3, "12"},
      {std::string("ab\0cd", 5), 4, "ab"},  // a zero inside ends the text
      {"", 3, ""},
  };
  for (const Case& c : cases) {
    QueryRecord q(64);
    // The 0xAA filling makes a missing terminator or a write before the text visible; in a zeroed
    // record both could go unnoticed.
    for (size_t i = 48; i < 64; ++i) q.SetU8(i, 0xAA);
    // The capacity does not count the terminator: "12345" with capacity 3 fills bytes 50 to 52 and
    // puts the zero at 53.
    q.PutText(50, c.text, c.capacity);
    EXPECT_EQ(q.Text(50, 100), c.written);
    EXPECT_EQ(q.U8(50 + c.written.size()), 0) << "terminated";
    EXPECT_EQ(q.U8(49), 0xAA) << "nothing before";
  }
  QueryRecord q(52);
  // Only bytes 49 to 51 are left, so two letters and the zero fit although the capacity is 10.
  q.PutText(49, "abcdef", 10);
  EXPECT_EQ(q.Text(49, 10), "ab") << "the terminator stays inside the record";
  EXPECT_EQ(q.U8(51), 0);
}

TEST(QueryRecord, AnsweredTextsStopAtCapacityOrRecordEnd) {
  QueryRecord q(56);
  for (size_t i = 48; i < 56; ++i) q.SetU8(i, 'x');
  EXPECT_EQ(q.Text(48, 5), "xxxxx");
  EXPECT_EQ(q.Text(50, 100), "xxxxxx") << "never past the record";
  EXPECT_EQ(q.Text(56, 10), "");
  EXPECT_EQ(q.Text(SIZE_MAX, 10), "");
}

TEST(QueryRecord, CountsAreCutToTheRoom) {
  struct Case {
    int32_t answered;
    int32_t room;
    // A negative answer or a negative room counts as 0, so the result can serve as a loop bound.
    int32_t count;
  } cases[] = {{5, 10, 5},  {10, 10, 10},       {11, 10, 10}, {INT32_MAX, 10, 10},
               {-1, 10, 0}, {INT32_MIN, 10, 0}, {3, -2, 0}};
  for (const Case& c : cases) {
    QueryRecord q(64);
    q.SetI32(52, c.answered);
    EXPECT_EQ(q.Count(52, c.room), c.count) << c.answered;
  }
}

TEST(QueryRecord, FieldsOutsideTheRecordAreNeitherWrittenNorRead) {
  QueryRecord q(50);
  // Four bytes at 48 would end at 52, past the 50 of the record, so the write is dropped whole and
  // not cut to two bytes.
  q.SetI32(48, 0x11223344);
  q.SetI64(46, 1);
  // Offset plus 8 wraps round to 5 here, so a bound check on the plain sum would let this write
  // through.
  q.SetF64(SIZE_MAX - 2, 1.0);
  EXPECT_EQ(q.I32(0), 50) << "QSize intact";
  EXPECT_EQ(q.I32(48), 0);
  EXPECT_EQ(q.I64(44), 0);
  EXPECT_EQ(q.U16(49), 0);
  EXPECT_EQ(q.F64(SIZE_MAX - 2), 0.0);
}

TEST(QueryRecord, RunSendsTheKeyHalvesAndReadsTheAnswer) {
  QueryHost host;
  host.OnQuery(99, [](QueryBytes& q, uint8_t*) {
    q.SetI32(48, 5);
    q.Answer(0, 42);
    return true;
  });
  QueryRecord q(52);
  int32_t rc = -1;
  // The first value given to Answer comes back from Run, the second through rc.
  EXPECT_EQ(q.Run(99, MakeDbKeyFromHalves(0x0A0B0C0D, 0x13), &rc), 0);
  EXPECT_EQ(rc, 42);
  EXPECT_EQ(q.I32(48), 5);
  const QueryBytes sent = host.Sent(99)[0].View();
  EXPECT_EQ(sent.I32(16), 0x0A0B0C0D);
  EXPECT_EQ(sent.I32(20), 0x13);
  EXPECT_EQ(q.Run(98, kNoDbKey, &rc), 3) << "not answered";
  EXPECT_EQ(host.Sent(98)[0].View().I32(16), -1);
  EXPECT_EQ(host.Sent(98)[0].View().I32(20), -1);
}

TEST(QueryRecord, HostCannotGrowTheRecord) {
  QueryHost host;
  host.OnQuery(99, [](QueryBytes& q, uint8_t* message) {
    StoreI32(message + 9, 1 << 30);  // claims a huge answer
    q.SetI32(0, 1 << 30);            // and a huge QSize
    q.Answer(0, 0);
    return true;
  });
  QueryRecord q(52);
  EXPECT_EQ(q.Run(99, int64_t{1}), 0);
  // Run must leave the record's own size in place, because the limits of later reads rest on it.
  EXPECT_EQ(q.I32(0), 52);
  EXPECT_EQ(q.Size(), 52u);
  EXPECT_EQ(q.Text(48, 1000).size(), 0u);
}

}  // namespace
}  // namespace pt
