/*
 * Checks the way from module code to the host: CallHost hands one request to the callback and
 * turns its answer into a bool, and RunQuery wraps a caller's query in a message record, sends it
 * and copies the answer back. A FakeHost plays the host; it notes what arrives, answers through
 * handlers set with On or through defaultAnswer, and carries the registry in which handles are
 * looked up. It has to exist before a request is made, and the loops build a fresh one per case so
 * that noted requests and handlers do not carry over.
 */
#include "wire/host_gate.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "fixtures/fake_host.h"
#include "registry/rmt_call.h"
#include "wire/record.h"

namespace pt {
namespace {

using fake::FakeHost;

TEST(CallHost, WithoutCallbackRefusesWithNoHost) {
  FakeHost host(/*withCallback=*/false);
  // Sizes are stored low byte first, so the single 13 declares a 13-byte record; the other bytes
  // start as zero.
  uint8_t record[13] = {13};
  int32_t rc = -1;
  EXPECT_FALSE(CallHost(0, PT_REQ_IS_HOST_BUSY, record, &rc));
  EXPECT_EQ(rc, RC_NO_HOST);
  EXPECT_FALSE(CallHost(0, PT_REQ_IS_HOST_BUSY, record, nullptr));
  EXPECT_TRUE(host.requests.empty());
}

TEST(CallHost, PassesTypeHandleCodeRecordAndResultPointer) {
  FakeHost host;
  host.defaultAnswer = 1;
  uint8_t record[13] = {13};
  int32_t rc = -1;
  EXPECT_TRUE(CallHost(0x1234, PT_REQ_CALL_GET_KIND, record, &rc));
  ASSERT_EQ(host.requests.size(), 1u);
  const fake::SeenRequest& seen = host.requests[0];
  EXPECT_EQ(seen.typeId, PT_INCOMING_TYPE_ID);
  EXPECT_EQ(seen.handle, 0x1234u);
  EXPECT_EQ(seen.code, PT_REQ_CALL_GET_KIND);
  EXPECT_TRUE(seen.hadRecord);
  EXPECT_TRUE(seen.hadResultPointer);
  EXPECT_EQ(seen.depth, -1) << "nothing registered under the handle";
}

TEST(CallHost, ReadsTheBooleanFromTheLowByteOnly) {
  // The answers are picked so that the low byte and the whole value disagree: 0x100 and -256
  // (0xFFFFFF00) are non-zero but end in a zero byte, so they count as false.
  struct Case {
    int32_t answer;
    bool result;
  } cases[] = {{0, false},    {1, true},  {0x100, false}, {0x101, true},
               {-256, false}, {-1, true}, {0x80, true}};
  for (const Case& c : cases) {
    FakeHost host;
    host.defaultAnswer = c.answer;
    EXPECT_EQ(CallHost(0, PT_REQ_FORM_SHOWN, nullptr, nullptr), c.result) << c.answer;
  }
}

TEST(CallHost, ErrorInsideTheCallbackIsCaught) {
  FakeHost host;
  ObjectRef call = host.registry.CallByHandle(42);
  // The exception leaves through the callback, so CallHost has to turn it into RC_EXCEPTION and
  // still bring the depth back to 0.
  host.On(PT_REQ_CALL_RELEASE,
          [](uint32_t, uint8_t*) -> int32_t { throw std::runtime_error("host failed"); });
  int32_t rc = -1;
  EXPECT_FALSE(CallHost(42, PT_REQ_CALL_RELEASE, nullptr, &rc));
  EXPECT_EQ(rc, RC_EXCEPTION);
  EXPECT_EQ(call->RequestDepth, 0) << "the request is left even when it fails";
}

TEST(CallHost, CountsTheRequestOnTheRegisteredObject) {
  FakeHost host;
  ObjectRef call = host.registry.CallByHandle(42);
  host.defaultAnswer = 1;
  EXPECT_TRUE(CallHost(42, PT_REQ_CALL_RESET, nullptr, nullptr));
  ASSERT_EQ(host.requests.size(), 1u);
  // The depth is noted while the callback runs; 1 here and 0 afterwards show that the object is
  // counted before the host is asked.
  EXPECT_EQ(host.requests[0].depth, 1);
  EXPECT_EQ(call->RequestDepth, 0);
}

TEST(CallHost, NestedRequestsDeepenTheCount) {
  FakeHost host;
  ObjectRef call = host.registry.CallByHandle(42);
  // The handler sends a second request on the same handle before it answers. Requests are listed
  // in order of arrival, so index 0 is the outer one at depth 1 and index 1 the inner one at depth
  // 2.
  host.On(PT_REQ_CALL_RESET, [](uint32_t handle, uint8_t*) {
    return CallHost(handle, PT_REQ_CALL_RELEASE, nullptr, nullptr) ? 1 : 0;
  });
  host.AnswerTrue(PT_REQ_CALL_RELEASE);
  EXPECT_TRUE(CallHost(42, PT_REQ_CALL_RESET, nullptr, nullptr));
  ASSERT_EQ(host.requests.size(), 2u);
  EXPECT_EQ(host.requests[0].depth, 1);
  EXPECT_EQ(host.requests[1].depth, 2);
  EXPECT_EQ(call->RequestDepth, 0);
}

TEST(CallHost, ObjectFreedInsideItsRequestLivesUntilTheRequestEnds) {
  FakeHost host;
  // Holding only a weak reference matters: a shared one would keep the object alive by itself and
  // hide whether CallHost does so.
  std::weak_ptr<tInternalClass> watch = host.registry.CallByHandle(42);
  host.On(PT_REQ_CALL_RESET, [&host, &watch](uint32_t handle, uint8_t*) {
    EXPECT_TRUE(host.registry.FreeObject(handle));
    EXPECT_EQ(host.registry.FindItem(handle), nullptr) << "out of the registry at once";
    EXPECT_FALSE(watch.expired()) << "but not destroyed while the request runs";
    return 1;
  });
  EXPECT_TRUE(CallHost(42, PT_REQ_CALL_RESET, nullptr, nullptr));
  EXPECT_TRUE(watch.expired()) << "destroyed when the request ends";
}

TEST(InitQuery, ZeroFillsAndSetsTheSize) {
  // The 0xAB fill exposes a byte that InitQuery fails to clear; the loop starts at 4 because the
  // size takes bytes 0 to 3.
  std::vector<uint8_t> query(60, 0xAB);
  EXPECT_EQ(InitQuery(query.data(), query.size()), query.data());
  EXPECT_EQ(LoadI32(query.data()), 60);
  for (size_t i = 4; i < query.size(); ++i) ASSERT_EQ(query[i], 0) << i;
  EXPECT_EQ(InitQuery(nullptr, 60), nullptr);
}

// A query of `size` bytes with a recognisable payload.
std::vector<uint8_t> MakeQuery(size_t size) {
  std::vector<uint8_t> query(size);
  InitQuery(query.data(), query.size());
  // Payload byte i holds the value i, so a byte copied to the wrong offset is noticed.
  for (size_t i = PT_QUERY_HEADER_SIZE; i < size; ++i) query[i] = static_cast<uint8_t>(i);
  return query;
}

TEST(RunQuery, ShortOrMissingQueryIsRefusedWithoutAskingTheHost) {
  FakeHost host;
  host.defaultAnswer = 1;
  std::vector<uint8_t> query(PT_QUERY_HEADER_SIZE, 0);
  InitQuery(query.data(), 40);
  // The copy proves that a refused query comes back untouched, without even the header fields
  // filled in.
  const std::vector<uint8_t> before = query;
  int32_t rc = -1;
  EXPECT_EQ(RunQuery(25, query.data(), PT_QUERY_LIMIT, 0, 7, &rc), 1);
  EXPECT_EQ(rc, RC_NO_OBJECT);
  EXPECT_EQ(query, before);
  rc = -1;
  EXPECT_EQ(RunQuery(25, nullptr, PT_QUERY_LIMIT, 0, 7, &rc), 1);
  EXPECT_EQ(rc, RC_NO_OBJECT);
  EXPECT_TRUE(host.requests.empty());
}

TEST(RunQuery, SendsTheQueryInsideAMessageRecord) {
  FakeHost host;
  std::vector<uint8_t> query = MakeQuery(60);
  RunQuery(300, query.data(), PT_QUERY_LIMIT, 0x12, 0x3456, nullptr);
  ASSERT_EQ(host.requests.size(), 1u);
  const fake::SeenRequest& seen = host.requests[0];
  EXPECT_EQ(seen.handle, 0u);
  EXPECT_EQ(seen.code, PT_REQ_QUERY);
  EXPECT_FALSE(seen.hadResultPointer);
  // Fourteen bytes are added to the query: 9 of header, the int32 count at 9, and one after the
  // query, which starts at 13. For 60 bytes that makes 74.
  ASSERT_EQ(seen.record.size(), 60u + 14u);
  EXPECT_EQ(LoadI32(&seen.record[9]), 60);
  const uint8_t* q = &seen.record[13];
  EXPECT_EQ(LoadI32(q + 0), 60);
  EXPECT_EQ(LoadI32(q + 4), 300);
  EXPECT_EQ(LoadI32(q + 8), 0);
  EXPECT_EQ(LoadI32(q + 12), PT_QUERY_LIMIT);
  // The last two numbers go in reverse order: the fifth argument lands at 16 and the fourth at 20.
  EXPECT_EQ(LoadI32(q + 16), 0x3456);
  EXPECT_EQ(LoadI32(q + 20), 0x12);
  // Offsets 24 and 28 are preset to 1 and 3, so a host that does not answer leaves 3 as the
  // returned status.
  EXPECT_EQ(LoadI32(q + 24), 1);
  EXPECT_EQ(LoadI32(q + 28), 3);
  for (size_t i = 32; i < PT_QUERY_HEADER_SIZE; ++i) EXPECT_EQ(q[i], 0) << i;
  for (size_t i = PT_QUERY_HEADER_SIZE; i < 60; ++i) EXPECT_EQ(q[i], query[i]) << i;
}

TEST(RunQuery, UnansweredLeavesThePayloadAndReportsException) {
  for (bool withCallback : {true, false}) {
    FakeHost host(withCallback);
    std::vector<uint8_t> query = MakeQuery(64);
    std::vector<uint8_t> expected = query;
    // The header fields are written into the caller's own buffer even when no answer comes.
    StoreI32(&expected[4], 71);
    StoreI32(&expected[12], PT_QUERY_LIMIT);
    StoreI32(&expected[16], -1);
    StoreI32(&expected[20], -1);
    StoreI32(&expected[24], 1);
    StoreI32(&expected[28], 3);
    int32_t rc = -1;
    EXPECT_EQ(RunQuery(71, query.data(), PT_QUERY_LIMIT, -1, -1, &rc), 3);
    EXPECT_EQ(rc, RC_EXCEPTION);
    EXPECT_EQ(query, expected) << "with callback: " << withCallback;
  }
}

TEST(RunQuery, AnswerIsCopiedBackWithTheHostsStatusAndResult) {
  FakeHost host;
  host.On(PT_REQ_QUERY, [](uint32_t, uint8_t* r) {
    uint8_t* q = r + 13;
    StoreI32(q + 24, 0);
    StoreI32(q + 28, 0);
    q[50] = 'Z';
    return 1;
  });
  std::vector<uint8_t> query = MakeQuery(60);
  int32_t rc = -1;
  EXPECT_EQ(RunQuery(5, query.data(), PT_QUERY_LIMIT, 0, 1, &rc), 0);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(query[50], 'Z');
  EXPECT_EQ(query[51], 51) << "the rest as sent";
}

TEST(RunQuery, HostsCountIsCutToTheQuerySent) {
  struct Case {
    int32_t count;
    // A count above the 60 bytes sent is cut to 60, and a negative one copies nothing instead of
    // turning into a huge unsigned length.
    size_t copied;
  } cases[] = {{0x7FFFFFFF, 60}, {1000, 60}, {60, 60}, {52, 52}, {-5, 0}, {0, 0}};
  for (const Case& c : cases) {
    FakeHost host;
    host.On(PT_REQ_QUERY, [&c](uint32_t, uint8_t* r) {
      uint32_t size = LoadU32(r + 9);
      for (uint32_t i = 4; i < size; ++i) r[13 + i] = 0xEE;
      StoreI32(r + 13, 9999);  // a grown QSize is not taken over
      StoreI32(r + 9, c.count);
      return 1;
    });
    std::vector<uint8_t> query = MakeQuery(60);
    // Sixteen guard bytes of 0x11 behind the query reveal a copy that runs past its end.
    std::vector<uint8_t> guarded(query.size() + 16, 0x11);
    std::copy(query.begin(), query.end(), guarded.begin());
    int32_t rc = -1;
    int32_t status = RunQuery(5, guarded.data(), PT_QUERY_LIMIT, 0, 1, &rc);
    EXPECT_EQ(LoadI32(guarded.data()), 60) << c.count;
    for (size_t i = 4; i < 60; ++i) {
      if (i < c.copied) {
        ASSERT_EQ(guarded[i], 0xEE) << c.count << " at " << i;
      } else {
        ASSERT_NE(guarded[i], 0xEE) << c.count << " at " << i;
      }
    }
    for (size_t i = 60; i < guarded.size(); ++i) ASSERT_EQ(guarded[i], 0x11) << c.count;
    // The status is the int32 at 28, so the host's value arrives only when at least 32 bytes are
    // copied: a count of 52 yields 0xEEEEEEEE, while -5 leaves the preset 3.
    EXPECT_EQ(status, c.copied >= 32 ? static_cast<int32_t>(0xEEEEEEEE) : 3) << c.count;
  }
}

}  // namespace
}  // namespace pt
