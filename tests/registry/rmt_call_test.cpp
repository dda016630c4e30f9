/*
 * Checks the requests a call object sends to its host and what it makes of the answers. A fake
 * host stores each request with its code, handle, record bytes and nesting depth, and answers
 * through handlers set per request code. In these records the values start at offset 9, and a
 * handler's return value says whether the request was answered at all. Getters fall back to a
 * default without an answer, setters put their value in the record, and the dial address methods
 * also keep a cached entry. The last test has the host free the call in the middle of its own
 * request.
 */
#include "registry/rmt_call.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures/fake_host.h"
#include "wire/record.h"

namespace pt {
namespace {

using fake::FakeHost;
using fake::SeenRequest;

constexpr uint32_t kCall = 42;

// Creates the call on first use and returns the same object afterwards. The result is null if the
// handle is registered as another kind of object.
std::shared_ptr<tRMTCall> CallIn(FakeHost& host, uint32_t handle = kCall) {
  return std::dynamic_pointer_cast<tRMTCall>(host.registry.CallByHandle(handle));
}

TEST(RMTCall, ValueGettersAndTheirDefaults) {
  struct Case {
    const char* name;
    int32_t code;
    std::function<int32_t(tRMTCall&)> ask;
    int32_t fallback;
    int32_t answer;  // written at 9 (the low byte for the byte answers)
  } cases[] = {
      {"kind", PT_REQ_CALL_GET_KIND, [](tRMTCall& c) { return c.GetKind(); }, 0, 11},
      {"state", PT_REQ_CALL_GET_STATE, [](tRMTCall& c) { return c.GetCallState(); }, 0, 2},
      {"select", PT_REQ_CALL_GET_SELECT_FLAG, [](tRMTCall& c) { return c.GetSelectFlag(); }, 0, 1},
      {"party", PT_REQ_CALL_GET_PARTY, [](tRMTCall& c) { return c.GetParty(); }, ' ', 'B'},
      {"line", PT_REQ_CALL_GET_LINE_PARAM, [](tRMTCall& c) { return c.GetLineParam(); }, -1, 6},
      {"channel", PT_REQ_CALL_GET_CHANNEL, [](tRMTCall& c) { return c.GetChannel(); }, -1, 7},
      {"id1", PT_REQ_CALL_GET_ADDR_ID1, [](tRMTCall& c) { return c.GetAddrId1(); }, -1, 1001},
      {"id2", PT_REQ_CALL_GET_ADDR_ID2, [](tRMTCall& c) { return c.GetAddrId2(); }, -1, 1002},
      {"line data", PT_REQ_CALL_HAS_LINE_DATA, [](tRMTCall& c) { return c.HasLineData(); }, 0, 1},
      {"category", PT_REQ_CALL_GET_CATEGORY, [](tRMTCall& c) { return c.GetCategory(); }, -1, 3},
  };
  // Each situation gets a fresh host, so neither requests nor handlers carry over from the one
  // before.
  for (const Case& c : cases) {
    {
      FakeHost host(/*withCallback=*/false);
      EXPECT_EQ(c.ask(*CallIn(host)), c.fallback) << c.name << " without a host";
    }
    {
      // This host has a callback but no handler for the code, so the request goes out and comes
      // back unanswered.
      FakeHost host;
      EXPECT_EQ(c.ask(*CallIn(host)), c.fallback) << c.name << " unanswered";
      ASSERT_EQ(host.requests.size(), 1u) << c.name;
      const SeenRequest& seen = host.requests[0];
      EXPECT_EQ(seen.code, c.code) << c.name;
      EXPECT_EQ(seen.handle, kCall) << c.name;
      EXPECT_EQ(seen.record.size(), 13u) << c.name;
      EXPECT_EQ(seen.depth, 1) << c.name << ": counted on the call during the request";
      // The lookup returns the same object that sent the request, so this shows that the depth was
      // counted down again.
      EXPECT_EQ(CallIn(host)->RequestDepth, 0) << c.name;
    }
    {
      FakeHost host;
      host.AnswerI32(c.code, 9, c.answer);
      EXPECT_EQ(c.ask(*CallIn(host)), c.answer) << c.name << " answered";
    }
  }
}

TEST(RMTCall, UnansweredPartyIsABlank) {
  FakeHost host;
  char party = CallIn(host)->GetParty();
  EXPECT_EQ(party, ' ');
  EXPECT_NE(party, 'A');
  EXPECT_NE(party, 'B');
}

TEST(RMTCall, CallTime) {
  FakeHost host;
  EXPECT_EQ(CallIn(host)->GetCallTime(), -1.0);
  // 9 + 8 = 17: the answer is one 8-byte floating point value.
  EXPECT_EQ(host.requests.at(0).record.size(), 17u);
  host.On(PT_REQ_CALL_GET_TIME, [](uint32_t, uint8_t* r) {
    StoreF64(r + 9, 45123.75);
    return 1;
  });
  EXPECT_EQ(CallIn(host)->GetCallTime(), 45123.75);
}

TEST(RMTCall, TextGettersReadAtMost128Characters) {
  struct Case {
    int32_t code;
    std::string (tRMTCall::*ask)();
  } cases[] = {{PT_REQ_CALL_GET_DIALLED_NUMBER, &tRMTCall::GetDialNumber},
               {PT_REQ_CALL_GET_ROUTE_TEXT, &tRMTCall::GetRouteText},
               {PT_REQ_CALL_GET_ANI, &tRMTCall::GetAni}};
  for (const Case& c : cases) {
    {
      FakeHost host;
      EXPECT_EQ((*CallIn(host).*c.ask)(), "") << c.code;
      const SeenRequest& seen = host.requests.at(0);
      EXPECT_EQ(seen.code, c.code);
      ASSERT_EQ(seen.record.size(), 146u);
      // The request announces the room for text at 9 and the text itself starts at 13. The 146 -
      // 13 = 133 bytes there are five more than the room announced.
      EXPECT_EQ(LoadI32(&seen.record[9]), 128);
      for (size_t i = 13; i < 146; ++i) ASSERT_EQ(seen.record[i], 0) << c.code << " at " << i;
    }
    {
      FakeHost host;
      host.On(c.code, [](uint32_t, uint8_t* r) {
        // Eleven bytes are the ten digits and the closing zero, which ends the text.
        std::memcpy(r + 13, "4951234567", 11);
        return 1;
      });
      EXPECT_EQ((*CallIn(host).*c.ask)(), "4951234567") << c.code;
    }
    {
      FakeHost host;
      host.On(c.code, [](uint32_t, uint8_t* r) {
        // Fills all 133 text bytes without a closing zero, so only the limit of 128 can end the
        // text.
        std::memset(r + 13, '9', 146 - 13);
        return 1;
      });
      EXPECT_EQ((*CallIn(host).*c.ask)(), std::string(128, '9')) << c.code << " unterminated";
    }
  }
}

// The host's count is limited to 0 at the low end and 32769 at the high end, and a zero byte
// inside the counted part ends the text earlier. So 5 cuts "hello world" to "hello", 11 gives "ab"
// because of the zero after it, -1 gives nothing, and 40000 gives 32769 characters.
TEST(RMTCall, InfoTextTakesNoMoreThanTheRoomAnnounced) {
  struct Case {
    int32_t count;
    std::string written;
    std::string expected;
  } cases[] = {
      {5, "hello world", "hello"},
      {11, std::string("ab\0cd", 5), "ab"},
      {-1, "hello", ""},
      {0, "hello", ""},
      {0x7FFFFFFF, std::string(32769, 'i'), std::string(32769, 'i')},
      {40000, std::string(32769, 'i'), std::string(32769, 'i')},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.On(PT_REQ_CALL_GET_INFO, [&c](uint32_t, uint8_t* r) {
      std::memcpy(r + 13, c.written.data(), c.written.size());
      // The count overwrites the announced room, as both use the integer at 9.
      StoreI32(r + 9, c.count);
      return 1;
    });
    EXPECT_EQ(CallIn(host)->GetInfoText(), c.expected) << c.count;
    const SeenRequest& seen = host.requests.at(0);
    // The stated size is 9 + 4 + 1 = 14 and does not cover the text; how much the host may write
    // from 13 on is told only by the room at 9. The stored record still shows 32769 there because
    // it was taken before the handler put in its count.
    ASSERT_EQ(seen.record.size(), 14u) << "Size 14";
    EXPECT_EQ(LoadI32(&seen.record[9]), 32769);
  }
  FakeHost host;
  EXPECT_EQ(CallIn(host)->GetInfoText(), "") << "unanswered";
}

TEST(RMTCall, ChargeInfo) {
  {
    FakeHost host;
    tChargeInfo info;
    // A leftover value that has to be gone after an unanswered request, so the caller cannot take
    // old data for an answer.
    info.ChargeNumber = 5;
    EXPECT_FALSE(CallIn(host)->GetChargeInfo(info));
    EXPECT_FALSE(info.Answered);
    EXPECT_EQ(info.ChargeNumber, 0) << "all 0 when unanswered";
    EXPECT_EQ(info.EndTime, 0.0);
    EXPECT_EQ(host.requests.at(0).record.size(), 33u);
  }
  FakeHost host;
  host.On(PT_REQ_CALL_GET_CHARGE_INFO, [](uint32_t, uint8_t* r) {
    // ChargeNumber2 comes first in the record, at 9, and ChargeNumber second, at 13. Eight raw
    // bytes follow at 17 and the end time at 25, which makes 25 + 8 = 33 bytes.
    StoreI32(r + 9, 21);
    StoreI32(r + 13, 22);
    for (int i = 0; i < 8; ++i) r[17 + i] = static_cast<uint8_t>(0xA0 + i);
    StoreF64(r + 25, 45000.5);
    return 1;
  });
  tChargeInfo info = CallIn(host)->GetChargeInfo();
  EXPECT_TRUE(info.Answered);
  EXPECT_EQ(info.ChargeNumber2, 21);
  EXPECT_EQ(info.ChargeNumber, 22);
  EXPECT_EQ(info.Value[0], 0xA0);
  EXPECT_EQ(info.Value[7], 0xA7);
  EXPECT_EQ(info.EndTime, 45000.5);
}

TEST(RMTCall, SettersSendTheirValue) {
  struct Case {
    int32_t code;
    std::function<bool(tRMTCall&)> set;
    int32_t sent;
  } cases[] = {
      {PT_REQ_CALL_SET_PARAM, [](tRMTCall& c) { return c.SetCallParam(103); }, 103},
      {PT_REQ_CALL_SET_FLAG_18, [](tRMTCall& c) { return c.SetFlag18(1); }, 1},
      {PT_REQ_CALL_SET_FLAG_1D, [](tRMTCall& c) { return c.SetFlag1D(0); }, 0},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AnswerTrue(c.code);
    EXPECT_TRUE(c.set(*CallIn(host)));
    const SeenRequest& seen = host.requests.at(0);
    EXPECT_EQ(seen.code, c.code);
    ASSERT_EQ(seen.record.size(), 13u);
    EXPECT_EQ(LoadI32(&seen.record[9]), c.sent);
  }
  FakeHost host;
  // Makes requests without a handler count as answered, so both methods below return true.
  host.defaultAnswer = 1;
  EXPECT_TRUE(CallIn(host)->ReleaseCall());
  EXPECT_TRUE(CallIn(host)->ResetCall());
  ASSERT_EQ(host.requests.size(), 2u);
  EXPECT_EQ(host.requests[0].code, PT_REQ_CALL_RELEASE);
  EXPECT_EQ(host.requests[1].code, PT_REQ_CALL_RESET);
  EXPECT_FALSE(host.requests[0].hadRecord);
}

tDialAddress SampleEntry() {
  tDialAddress e;
  e.SetChannel(-1);
  e.SetAddrId1(-2);
  e.SetAddrId2(-2);
  e.SetNumber("84951234567");
  e.SetName("Petrov");
  return e;
}

// Kinds 0, 11 and 12 get channel -1 without a question to the host; for the other kinds tried here
// the host's channel is used. With kind 5 and channel 7 the entry goes out with 7. The last case
// also ends at -1, but only after asking.
TEST(RMTCall, SetDialAddressTakesTheChannelByKind) {
  struct Case {
    int32_t kind;
    int32_t channel;
    int32_t sent;
    bool asksChannel;
  } cases[] = {{0, 9, -1, false},
               {11, 9, -1, false},
               {12, 9, -1, false},
               {5, 7, 7, true},
               {1, -1, -1, true}};
  for (const Case& c : cases) {
    FakeHost host;
    host.AnswerI32(PT_REQ_CALL_GET_KIND, 9, c.kind);
    host.AnswerI32(PT_REQ_CALL_GET_CHANNEL, 9, c.channel);
    tDialAddress entry = SampleEntry();
    // This value is neither -1 nor one of the host's channels, so an entry left unchanged would be
    // noticed.
    entry.SetChannel(12345);
    std::shared_ptr<tRMTCall> call = CallIn(host);
    call->SetDialAddress(&entry);
    EXPECT_EQ(entry.Channel(), c.sent) << "kind " << c.kind << ": changed in place";
    EXPECT_EQ(call->CachedDialAddress(), entry) << "kind " << c.kind;
    std::vector<SeenRequest> sets = host.With(PT_REQ_CALL_SET_DIAL_ADDRESS);
    ASSERT_EQ(sets.size(), 1u);
    // 9 + 1 + 401 = 411: the byte at 9 is 0 when an entry follows and 1 when there is none, and
    // the entry starts at 10.
    ASSERT_EQ(sets[0].record.size(), 411u);
    EXPECT_EQ(sets[0].record[9], 0);
    EXPECT_EQ(tDialAddress::FromBytes(&sets[0].record[10]), entry) << "kind " << c.kind;
    EXPECT_EQ(host.With(PT_REQ_CALL_GET_CHANNEL).size(), c.asksChannel ? 1u : 0u);
  }
}

TEST(RMTCall, SetDialAddressWithoutAnEntryClears) {
  FakeHost host;
  std::shared_ptr<tRMTCall> call = CallIn(host);
  tDialAddress entry = SampleEntry();
  host.AnswerI32(PT_REQ_CALL_GET_KIND, 9, 11);
  call->SetDialAddress(&entry);
  // Forgets the requests of the first call, so the count below belongs to clearing alone.
  host.requests.clear();
  call->SetDialAddress(nullptr);
  ASSERT_EQ(host.requests.size(), 1u) << "no kind or channel asked";
  const SeenRequest& seen = host.requests[0];
  EXPECT_EQ(seen.code, PT_REQ_CALL_SET_DIAL_ADDRESS);
  EXPECT_EQ(seen.record[9], 1);
  for (size_t i = 10; i < 411; ++i) ASSERT_EQ(seen.record[i], 0) << i;
  EXPECT_EQ(call->CachedDialAddress(), entry) << "the cache keeps the last entry";
}

TEST(RMTCall, GetDialAddressRefreshesTheCacheOnlyWhenGiven) {
  FakeHost host;
  std::shared_ptr<tRMTCall> call = CallIn(host);
  const tDialAddress given = SampleEntry();
  host.On(PT_REQ_CALL_GET_DIAL_ADDRESS, [&given](uint32_t, uint8_t* r) {
    r[9] = 0;
    given.CopyTo(r + 10);
    return 1;
  });
  std::optional<tDialAddress> got = call->GetDialAddress();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, given);
  EXPECT_EQ(call->CachedDialAddress(), given);
  EXPECT_EQ(host.requests.at(0).record.size(), 411u);

  // The mark at 9 is set although the entry bytes are filled with 0x55, so a cache refreshed
  // without looking at the mark would change.
  host.On(PT_REQ_CALL_GET_DIAL_ADDRESS, [](uint32_t, uint8_t* r) {
    r[9] = 1;
    std::memset(r + 10, 0x55, 401);
    return 1;
  });
  EXPECT_FALSE(call->GetDialAddress().has_value()) << "marked empty";
  EXPECT_EQ(call->CachedDialAddress(), given);

  // Here the record looks like a valid entry, but the return value 0 says unanswered, and that
  // decides.
  host.On(PT_REQ_CALL_GET_DIAL_ADDRESS, [](uint32_t, uint8_t* r) {
    r[9] = 0;
    std::memset(r + 10, 0x55, 401);
    return 0;
  });
  EXPECT_FALSE(call->GetDialAddress().has_value()) << "unanswered";
  EXPECT_EQ(call->CachedDialAddress(), given);
}

TEST(RMTCall, HostFreeingTheCallInsideItsRequestLeavesNoDanglingObject) {
  FakeHost host;
  // The temporary shared pointer ends with this statement, so the plain pointer is valid only as
  // long as the registry or a running request keeps the call alive.
  tRMTCall* call = CallIn(host).get();  // only the registry holds it now
  std::weak_ptr<tInternalClass> watch = host.registry.ObjectByKey(kCall);
  const tDialAddress given = SampleEntry();
  host.On(PT_REQ_CALL_GET_DIAL_ADDRESS, [&](uint32_t handle, uint8_t* r) {
    // The registry gives up its reference while GetDialAddress is still waiting for the answer.
    // The call must last until the method is done with it, and the entry has to reach the caller
    // even though the object is then gone.
    EXPECT_TRUE(host.registry.FreeObject(handle));
    r[9] = 0;
    given.CopyTo(r + 10);
    return 1;
  });
  std::optional<tDialAddress> got = call->GetDialAddress();
  EXPECT_TRUE(watch.expired());
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, given);

  tRMTCall* second = CallIn(host, 43).get();
  watch = host.registry.ObjectByKey(43);
  // SetDialAddress sends three requests: kind, channel and the entry itself. The call is freed
  // during the first, so it has to be kept for the whole method and not just for one request. Kind
  // 5 leads to the channel question, and its answer 3 ends up in the entry.
  host.On(PT_REQ_CALL_GET_KIND, [&](uint32_t handle, uint8_t* r) {
    host.registry.FreeObject(handle);
    StoreI32(r + 9, 5);
    return 1;
  });
  host.AnswerI32(PT_REQ_CALL_GET_CHANNEL, 9, 3);
  tDialAddress entry = SampleEntry();
  second->SetDialAddress(&entry);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(entry.Channel(), 3);
  EXPECT_EQ(host.With(PT_REQ_CALL_SET_DIAL_ADDRESS).size(), 1u);
}

}  // namespace
}  // namespace pt
