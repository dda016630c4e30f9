/*
 * Checks the base blank against a fake host: which requests it sends, in what order and with which
 * handle, and what it returns when the host answers or stays silent. Handlers play the host by
 * writing into the request record and returning nonzero, while 0 counts as no answer and leads to
 * a default or a failure. A blank with handle 0 works from its fields alone. The FormBinding tests
 * put a recording form into the module descriptor and check that blank and form refer to each
 * other, or that neither does, through showing, releasing and destruction in either order.
 */
#include "blank/rmt_blank.h"
#include "module/blank_factory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blank/blank_test_support.h"
#include "fixtures/fake_host.h"
#include "fixtures/recording_form.h"
#include "module/descriptor.h"
#include "registry/dial_address.h"
#include "registry/rmt_call.h"
#include "registry/rmt_session.h"
#include "support/clock.h"
#include "wire/record.h"

namespace pt {
namespace {

using fake::FakeHost;
using test::At;
using test::MakeProbe;
using test::W;

// The handles all differ, so a request sent to the wrong object shows up in the comparison.
constexpr uint32_t kHostBlank = 0x44;
constexpr uint32_t kSession = 0x77;
constexpr uint32_t kCall = 0x21;
constexpr uint32_t kConnection = 0x99;

// REQ_GET_PARAM answered for one parameter number.
void AnswerParam(FakeHost& host, int32_t number, int32_t value) {
  // The parameter number stands at 9 of the record and the answer at 17. Other numbers return 0,
  // which the blank treats as unanswered. A second call to this helper replaces the first handler,
  // because both use the same request code.
  host.On(PT_REQ_GET_PARAM, [number, value](uint32_t, uint8_t* r) {
    if (LoadI32(r + 9) != number) return 0;
    StoreI32(r + 17, value);
    return 1;
  });
}

// A text answered at 13 of a call request (zero-terminated).
void AnswerText(FakeHost& host, int32_t code, std::string text) {
  // The text is captured by value because the handler runs long after this helper has returned.
  host.On(code, [text](uint32_t, uint8_t* r) {
    std::memcpy(r + 13, text.data(), text.size());
    r[13 + text.size()] = 0;
    // The length is filled in only for records that begin with 14. In others the number at 9 is
    // left as the caller sent it.
    if (LoadI32(r) == 14) StoreI32(r + 9, static_cast<int32_t>(text.size()));
    return 1;
  });
}

// Keeps the order in which requests arrived, which the printing test depends on.
std::vector<int32_t> Codes(const FakeHost& host) {
  std::vector<int32_t> codes;
  for (const auto& r : host.requests) codes.push_back(r.code);
  return codes;
}

TEST(RMTBlank, ANewBlankTakesItsInitialValues) {
  FakeHost host;
  AnswerParam(host, PT_PARAM_OPERATOR_ID, 7);
  // The odd seconds and milliseconds separate two rules below: FProcTime is cut to the start of
  // the minute, while FOrderTime keeps the exact moment.
  ScopedFakeClock clock(At(2005, 8, 10, 12, 34, 56, 700));
  auto blank = MakeProbe(kHostBlank, kSession, 0x123);
  EXPECT_EQ(blank->Handle, kHostBlank);
  EXPECT_EQ(blank->FSessionHandle, kSession);
  EXPECT_EQ(blank->FDbKey, 0x123);
  EXPECT_EQ(blank->FProcTime, At(2005, 8, 10, 12, 34, 0));
  EXPECT_EQ(blank->FOrderTime, At(2005, 8, 10, 12, 34, 56, 700));
  EXPECT_EQ(blank->FFirstOper, 7);
  EXPECT_EQ(blank->FLastOper, -1);
  EXPECT_EQ(blank->FStatus, -1);
  EXPECT_EQ(blank->FOrderNumber, -1);
  EXPECT_EQ(blank->FZakDur, -1);
  EXPECT_EQ(blank->GetStateCode(), -2);
  EXPECT_EQ(blank->FExecTime, 0);
  EXPECT_EQ(blank->FCloseTime, 0);
  EXPECT_FALSE(blank->FViewOnly);
  EXPECT_EQ(blank->FForm, nullptr);
}

TEST(RMTBlank, TheFirstOperatorIsMinusOneWhenTheHostDoesNotAnswer) {
  // Without a callback no request can be answered, so creation falls back to -1 and does not fail.
  FakeHost host(/*withCallback=*/false);
  EXPECT_EQ(MakeProbe(kHostBlank)->FFirstOper, -1);
}

TEST(RMTBlank, ADetachedCopyAnswersFromItsFieldsWithoutAskingTheHost) {
  FakeHost host;
  // The host would say yes to any request. A null or negative result below therefore comes from
  // the blank itself and not from a refusal.
  host.defaultAnswer = 1;
  ScopedFakeClock clock(At(2005, 8, 10, 12, 0, 0));
  auto copy = MakeProbe(0, 0, -1);
  // Creating the blank asks for the operator even with handle 0. That request is dropped here so
  // that the final check sees only later ones.
  host.requests.clear();
  // Moving the clock shows that GetOrderTime returns the stored 12:00 and does not read the time
  // again.
  clock.Set(At(2005, 8, 10, 13, 0, 0));
  EXPECT_EQ(copy->GetOrderNumber(), -1);
  EXPECT_EQ(copy->GetOrderTime(), At(2005, 8, 10, 12, 0, 0));
  EXPECT_EQ(copy->GetHostTime(), 0);
  EXPECT_EQ(copy->GetDbKey(), -1);
  EXPECT_EQ(copy->GetCall('A'), nullptr);
  EXPECT_EQ(copy->GetConnection(), nullptr);
  EXPECT_FALSE(copy->ReloadState());
  EXPECT_FALSE(copy->Execute());
  copy->ShowHostMessage("x");
  EXPECT_TRUE(host.requests.empty());
  copy->FOrderNumber = 55;
  EXPECT_EQ(copy->GetOrderNumber(), 55);
}

TEST(RMTBlank, HostBackedValuesAreAskedAndTheTimesKept) {
  FakeHost host;
  ScopedFakeClock clock(At(2005, 8, 10, 12, 0, 0));
  auto blank = MakeProbe(kHostBlank);
  // One hour after creation, so the time taken at the call can be told from the one stored when
  // the blank was made.
  clock.Set(At(2005, 8, 10, 13, 0, 0));
  // Unanswered: the defaults, and the current time is stored.
  EXPECT_EQ(blank->GetOrderNumber(), -1);
  EXPECT_EQ(blank->GetOrderTime(), At(2005, 8, 10, 13, 0, 0));
  // A getter that changes the blank: with no answer, the current time replaces the order time
  // stored at creation.
  EXPECT_EQ(blank->FOrderTime, At(2005, 8, 10, 13, 0, 0));
  EXPECT_EQ(blank->GetHostTime(), At(2005, 8, 10, 13, 0, 0));
  EXPECT_EQ(blank->GetTarErrorCode(), 0);
  EXPECT_EQ(blank->GetTarParam(), -1);
  EXPECT_EQ(blank->GetTarCode(), "");
  // Answered: the host's values, stored as well.
  host.AnswerI32(PT_REQ_BLANK_GET_ORDER_NUMBER, 9, 1234);
  host.On(PT_REQ_BLANK_GET_ORDER_TIME, [](uint32_t handle, uint8_t* r) {
    StoreF64(r + 9, At(2005, 8, 9, 8, 0, 0));
    // Answers only for this blank's handle. A request sent with another one would fall back to the
    // clock and fail the check.
    return handle == kHostBlank ? 1 : 0;
  });
  host.On(PT_REQ_BLANK_GET_TIME, [](uint32_t, uint8_t* r) {
    StoreF64(r + 9, At(2005, 8, 9, 9, 0, 0));
    return 1;
  });
  EXPECT_EQ(blank->GetOrderNumber(), 1234);
  EXPECT_EQ(blank->GetOrderTime(), At(2005, 8, 9, 8, 0, 0));
  EXPECT_EQ(blank->FOrderTime, At(2005, 8, 9, 8, 0, 0));
  EXPECT_EQ(blank->GetHostTime(), At(2005, 8, 9, 9, 0, 0));
  EXPECT_EQ(blank->FHostTime, At(2005, 8, 9, 9, 0, 0));
}

TEST(RMTBlank, DbIndexOfTheKey) {
  FakeHost host;
  struct Case {
    int64_t key;
    int32_t index;
  };
  // The index is the low four bits of the key's second half: 0x23 gives 3 and 0x0E gives 14. 0x1F
  // has 15 there, which means no index and gives -1. The first half has no effect, even when it is
  // -1.
  const Case cases[] = {
      {MakeDbKeyFromHalves(5, 0x1F), -1},
      {MakeDbKeyFromHalves(5, 0x23), 3},
      {MakeDbKeyFromHalves(-1, 0x0E), 14},
      {0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeProbe(kHostBlank, 0, c.key)->GetDbIndex(), c.index) << c.key;
  }
  // An unknown key is asked of the host.
  host.On(PT_REQ_BLANK_GET_DB_KEY, [](uint32_t, uint8_t* r) {
    StoreI64(r + 13, MakeDbKeyFromHalves(77, 0x2));
    return 1;
  });
  // kNoDbKey marks a key not yet known, so GetDbKey asks the host. The index then follows from the
  // answer, whose low bits are 2.
  auto blank = MakeProbe(kHostBlank, 0, kNoDbKey);
  EXPECT_EQ(blank->GetDbKey(), MakeDbKeyFromHalves(77, 0x2));
  EXPECT_EQ(blank->GetDbIndex(), 2);
}

TEST(RMTBlank, Captions) {
  FakeHost host;
  auto blank = MakeProbe();
  EXPECT_EQ(blank->GetCaption(0), W("Входящий"));
  EXPECT_EQ(blank->GetCaption(1), "");
  // Other kinds give three zero bytes, not an empty string. The length is part of the comparison.
  EXPECT_EQ(blank->GetCaption(5), std::string(3, '\0'));
  EXPECT_EQ(blank->GetCaption(-1), std::string(3, '\0'));
}

TEST(RMTBlank, CallsOfTheParties) {
  FakeHost host;
  auto blank = MakeProbe(kHostBlank);
  EXPECT_TRUE(blank->CanAttachCall('A'));
  EXPECT_TRUE(blank->CanAttachCall('B'));
  EXPECT_FALSE(blank->CanAttachCall('C'));
  // Party letters are matched in upper case here, whereas GetDialList below also takes 'a'.
  EXPECT_FALSE(blank->CanAttachCall('a'));
  EXPECT_FALSE(blank->HasCall('A'));
  host.On(PT_REQ_BLANK_GET_CALL, [](uint32_t, uint8_t* r) {
    // The party letter is at 9 and the call handle follows at 10. Answering for A alone shows that
    // B stays free to take a call.
    if (r[9] != 'A') return 0;
    StoreI32(r + 10, static_cast<int32_t>(kCall));
    return 1;
  });
  EXPECT_FALSE(blank->CanAttachCall('A'));
  EXPECT_TRUE(blank->CanAttachCall('B'));
  EXPECT_TRUE(blank->HasCall('A'));
  ASSERT_NE(blank->GetCall('A'), nullptr);
  EXPECT_EQ(blank->GetCall('A')->Handle, kCall);
}

TEST(RMTBlank, TheSessionAndItsCall) {
  FakeHost host;
  // Session handle 0 means no session, so both the session and its call are null.
  EXPECT_EQ(MakeProbe(kHostBlank, 0)->GetSession(), nullptr);
  EXPECT_EQ(MakeProbe(kHostBlank, 0)->GetSessionCall(), nullptr);
  auto blank = MakeProbe(kHostBlank, kSession);
  ASSERT_NE(blank->GetSession(), nullptr);
  EXPECT_EQ(blank->GetSession()->Handle, kSession);
  host.AnswerI32(PT_REQ_SESSION_GET_CALL, 9, static_cast<int32_t>(kCall));
  ASSERT_NE(blank->GetSessionCall(), nullptr);
  EXPECT_EQ(blank->GetSessionCall()->Handle, kCall);
}

TEST(RMTBlank, DialListsArePerPartyAndKept) {
  FakeHost host;
  auto blank = MakeProbe();
  tRMTDialAddressList* a = blank->GetDialList('A');
  ASSERT_NE(a, nullptr);
  // Asking again gives the same list object, in either letter case, so addresses put into it are
  // still there at the next call.
  EXPECT_EQ(blank->GetDialList('A'), a);
  EXPECT_EQ(blank->GetDialList('a'), a);
  EXPECT_NE(blank->GetDialList('B'), a);
  EXPECT_EQ(a->AddressCount(), 0);
}

TEST(RMTBlank, CheckTalkLimitTellsTheConnection) {
  struct Case {
    const char* name;
    int32_t limit;
    int32_t duration;
    bool warnAnswered;
    int32_t warn;
    int32_t flag;
  };
  // The flag is 1 when the duration is greater than the limit minus the warning time. With 100 and
  // 30 the border is 70: a duration of 70 gives 0 and 71 gives 1. A negative limit means none. In
  // the last two cases the difference does not fit int32: INT_MAX + 5 would wrap to a negative
  // border and wrongly give 1.
  const Case cases[] = {
      {"no talk yet, default warning", 0, 0, false, 0, 1},
      {"before the warning time", 100, 70, true, 30, 0},
      {"inside the warning time", 100, 71, true, 30, 1},
      {"no limit", -1, 100000, true, 30, 0},
      {"a warning time that would overflow", 0, 0, true, INT_MIN, 0},
      {"a limit that would overflow", INT_MAX, INT_MAX, true, -5, 0},
  };
  for (const Case& c : cases) {
    FakeHost host;
    // Left unanswered in the first case, so the blank uses its own default warning time. That
    // default is above zero, since a limit and duration of 0 already set the flag.
    if (c.warnAnswered) AnswerParam(host, PT_PARAM_WARN_TIME, c.warn);
    host.AnswerI32(PT_REQ_BLANK_GET_CONNECTION, 9, static_cast<int32_t>(kConnection));
    auto blank = MakeProbe(kHostBlank);
    blank->talkLimit = c.limit;
    blank->talkDuration = c.duration;
    // The result says that the connection was told, not that the limit is near: it is true for
    // both flag values.
    EXPECT_TRUE(blank->CheckTalkLimit()) << c.name;
    auto sent = host.With(PT_REQ_CONN_SET_LIMIT_FLAG);
    ASSERT_EQ(sent.size(), 1u) << c.name;
    // The request goes to the connection's handle and not to the blank's.
    EXPECT_EQ(sent[0].handle, kConnection) << c.name;
    EXPECT_EQ(LoadI32(sent[0].record.data() + 9), c.flag) << c.name;
  }
}

TEST(RMTBlank, CheckTalkLimitWithoutAConnectionFails) {
  FakeHost host;
  auto blank = MakeProbe(kHostBlank);
  // With no connection there is nobody to tell, so the call throws and sends no flag.
  EXPECT_ANY_THROW(blank->CheckTalkLimit());
  EXPECT_TRUE(host.With(PT_REQ_CONN_SET_LIMIT_FLAG).empty());
}

TEST(RMTBlank, HostMessagesAndTheLastError) {
  FakeHost host;
  auto blank = MakeProbe(kHostBlank);
  // An empty message sends nothing, and neither does showing the last error while there is none.
  blank->ShowHostMessage("");
  blank->ShowLastError();
  EXPECT_TRUE(host.With(PT_REQ_BLANK_SHOW_MESSAGE).empty());
  // Longer than the record takes: the message is cut to 256 bytes and still ends with a zero.
  blank->ShowHostMessage(std::string(300, 'x'));
  blank->FLastError = W("Нельзя");
  // The last error goes out through the same request as any other message, so two records are
  // expected.
  blank->ShowLastError();
  auto sent = host.With(PT_REQ_BLANK_SHOW_MESSAGE);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].handle, kHostBlank);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].record.data() + 13)),
            std::string(256, 'x'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[1].record.data() + 13)), W("Нельзя"));
}

TEST(RMTBlank, ClosingOperationsStampTheBlankBeforeAskingTheHost) {
  FakeHost host;
  ScopedFakeClock clock(At(2005, 8, 10, 12, 0, 0));
  AnswerParam(host, PT_PARAM_OPERATOR_ID, 7);
  auto blank = MakeProbe(kHostBlank);
  clock.Set(At(2005, 8, 10, 13, 0, 0));
  // The operator changes between creation and closing. Seeing 9 in the stamps shows that it is
  // asked for again and not copied from the first operator.
  AnswerParam(host, PT_PARAM_OPERATOR_ID, 9);
  std::vector<std::string> seen;
  auto record = [&](const char* name, int32_t answer) {
    // The blank is captured by reference, so the handler reads its fields while the request is
    // running. That is how the test sees whether they were set before the host was asked. The name
    // and answer are copied because they end with the outer call.
    return [&seen, &blank, name, answer](uint32_t handle, uint8_t*) {
      seen.push_back(std::string(name) + " oper " + std::to_string(blank->FLastOper) +
                     (blank->FCloseTime > 0 ? " closed" : " open") +
                     (handle == kHostBlank ? "" : " wrong handle"));
      return answer;
    };
  };
  host.On(PT_REQ_BLANK_POSTPONE, record("postpone", 1));
  host.On(PT_REQ_BLANK_ARCHIVATE, record("archivate", 1));
  host.On(PT_REQ_BLANK_ANNULATE, record("annulate", 0));
  host.On(PT_REQ_BLANK_EXECUTE, record("execute", 0));
  // Postponing records the operator but leaves the close time at 0, hence "open" in its line.
  EXPECT_TRUE(blank->Postpone());
  EXPECT_TRUE(blank->Archivate(0));
  EXPECT_EQ(blank->FCloseTime, At(2005, 8, 10, 13, 0, 0));
  // The host refuses, yet the stamps made before the request stay. A refused closing is not rolled
  // back.
  EXPECT_FALSE(blank->Annulate(1));
  EXPECT_FALSE(blank->Execute());
  // The blank is already closed by Archivate when the last two lines are recorded, so "closed"
  // there does not show which call set the time.
  EXPECT_EQ(seen, (std::vector<std::string>{"postpone oper 9 open", "archivate oper 9 closed",
                                            "annulate oper 9 closed", "execute oper 9 closed"}));
  EXPECT_EQ(blank->FStatus, -1);  // the base class never sets the status
}

TEST(RMTBlank, DuplicateFindsTheBlankTheHostMade) {
  FakeHost host;
  auto blank = MakeProbe(kHostBlank);
  // The host does not answer yet, so there is no copy to return.
  EXPECT_EQ(blank->Duplicate(0), nullptr);
  std::shared_ptr<tRMTBlank> copy;
  host.On(PT_REQ_BLANK_DUPLICATE, [&](uint32_t, uint8_t* r) {
    // The copy is made inside the request, as a host would do it, and its registry key is the
    // answer. Duplicate must look up that key after the request returns.
    copy = CreateBlank(host.registry, 0x45, 0, 1, 0, nullptr, 0);
    StoreI32(r + 9, static_cast<int32_t>(host.registry.BlankKey(copy.get())));
    return 1;
  });
  EXPECT_EQ(blank->Duplicate(0), copy);
  EXPECT_TRUE(blank->CanDuplicate());
  host.AnswerI32(PT_REQ_BLANK_GET_CONNECTION, 9, static_cast<int32_t>(kConnection));
  // A blank with a connection cannot be duplicated.
  EXPECT_FALSE(blank->CanDuplicate());
}

TEST(RMTBlank, PrintingRunsUnderTheSessionLock) {
  // The same requests are expected whether the host refuses or accepts. A refused lock does not
  // stop the printing, and the unlock is still sent.
  for (int32_t answer : {0, 1}) {
    FakeHost host;
    host.defaultAnswer = answer;
    auto blank = CreateBlank(host.registry, kHostBlank, kSession, 1, 0, nullptr, 0);
    const uint32_t key = host.registry.BlankKey(blank.get());
    // Drops the requests made while creating the blank, so the list below begins with the first
    // lock.
    host.requests.clear();
    blank->RequestPrint();
    blank->RequestPrintWith(-5);
    EXPECT_EQ(Codes(host), (std::vector<int32_t>{PT_REQ_SESSION_LOCK, PT_REQ_PRINT_BLANK,
                                                 PT_REQ_SESSION_UNLOCK, PT_REQ_SESSION_LOCK,
                                                 PT_REQ_PRINT_BLANK_WITH, PT_REQ_SESSION_UNLOCK}))
        << answer;
    const auto print = host.With(PT_REQ_PRINT_BLANK).at(0);
    EXPECT_EQ(print.handle, kHostBlank);
    EXPECT_EQ(LoadU32(print.record.data() + 9), key);
    // Plain printing uses template id 1300. RequestPrintWith passes on the caller's id, here -5,
    // without checking it.
    EXPECT_EQ(LoadI32(print.record.data() + 13), 1300);
    EXPECT_EQ(LoadI32(host.With(PT_REQ_PRINT_BLANK_WITH).at(0).record.data() + 13), -5);
    EXPECT_EQ(host.With(PT_REQ_SESSION_LOCK).at(0).handle, kSession);
  }
  FakeHost host;
  // With session handle 0 there is nothing to lock, so only the print request goes out.
  auto alone = MakeProbe(kHostBlank, 0);
  host.requests.clear();
  alone->RequestPrint();
  EXPECT_EQ(Codes(host), std::vector<int32_t>{PT_REQ_PRINT_BLANK});
}

TEST(RMTBlank, AttachingAndDetachingACallWriteTheHistory) {
  FakeHost host;
  ScopedFakeClock clock(At(2005, 8, 10, 12, 0, 0));
  auto blank = MakeProbe(kHostBlank);
  // The registry hands out calls by a more general type, while AttachCall takes a tRMTCall.
  auto call = std::dynamic_pointer_cast<tRMTCall>(host.registry.CallByHandle(kCall));
  host.AnswerI32(PT_REQ_CALL_GET_CHANNEL, 9, 5);
  AnswerText(host, PT_REQ_CALL_GET_ANI, "4951234567");
  blank->AttachCall(call);
  // Each step comes one second later, so the entries have distinct times and a fixed order.
  clock.Set(At(2005, 8, 10, 12, 0, 1));
  // From here the host has information about the call. The second attach adds it as a third part,
  // which the first left out because there was none.
  AnswerText(host, PT_REQ_CALL_GET_INFO, W("инфо"));
  blank->AttachCall(call);
  clock.Set(At(2005, 8, 10, 12, 0, 2));
  // These replace the earlier handlers and answer nothing, so the channel is written as -1 and the
  // number is empty. The information is still answered, but the detach entry does not include it.
  host.On(PT_REQ_CALL_GET_CHANNEL, [](uint32_t, uint8_t*) { return 0; });
  host.On(PT_REQ_CALL_GET_ANI, [](uint32_t, uint8_t*) { return 0; });
  blank->DetachCall(call);
  ASSERT_EQ(blank->FHistory.Count(), 3);
  EXPECT_EQ(blank->FHistory.Line(0),
            "20050810120000|" + W("Присоединен вызов [Канал=5,АОН=4951234567]"));
  EXPECT_EQ(blank->FHistory.Line(1),
            "20050810120001|" + W("Присоединен вызов [Канал=5,АОН=4951234567,Инф.=инфо]"));
  EXPECT_EQ(blank->FHistory.Line(2), "20050810120002|" + W("Отсоединен вызов [Канал=-1,АОН=]"));
}

TEST(RMTBlank, AttachingNoCallFailsAndWritesNothing) {
  FakeHost host;
  auto blank = MakeProbe(kHostBlank);
  EXPECT_ANY_THROW(blank->AttachCall(nullptr));
  EXPECT_ANY_THROW(blank->DetachCall(nullptr));
  EXPECT_ANY_THROW(blank->OnCallKind(nullptr));
  // The failing calls leave no half-made entry behind.
  EXPECT_EQ(blank->FHistory.Count(), 0);
}

TEST(RMTBlank, BaseAnswers) {
  FakeHost host;
  // The base class itself, because a ProbeBlank would give its own answers for several of these.
  auto blank = std::make_shared<tRMTBlank>(test::Probe(), 0, 0, -1);
  EXPECT_EQ(blank->GetParties(), "AB");
  EXPECT_EQ(blank->GetTalkDuration(), 0);
  EXPECT_EQ(blank->GetTalkLimit(), 0);
  EXPECT_EQ(blank->GetCost(), 0);
  EXPECT_EQ(blank->GetDestNumber(), "");
  EXPECT_EQ(blank->GetPartyInfo('A', 1), "");
  EXPECT_TRUE(blank->CanClose());
  EXPECT_TRUE(blank->CanChangeCall('A'));
  EXPECT_TRUE(blank->CanAcceptCall(nullptr));
  std::string tariff, second, third;
  // The base class does no translation: the number comes back unchanged in all three results.
  blank->TranslateNumber("84951234567", tariff, second, third);
  EXPECT_EQ(tariff, "84951234567");
  EXPECT_EQ(second, "84951234567");
  EXPECT_EQ(third, "84951234567");
  // Starting values that differ from the expected ones, to show that the call sets both the length
  // and the code. Having nothing to save counts as success.
  int32_t length = 55;
  int32_t rc = -1;
  EXPECT_TRUE(blank->SaveToBuffer(nullptr, length, &rc));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(rc, RC_OK);
}

TEST(RMTBlank, ReloadStateLoadsWhatTheHostAnswers) {
  class Loader : public test::ProbeBlank {
   public:
    using ProbeBlank::ProbeBlank;
    bool LoadFromBuffer(const char* data, int32_t length, int32_t* rc) override {
      loaded.assign(data, static_cast<size_t>(length));
      // True only when no result code is asked for. ReloadState can therefore succeed below only
      // if it passes null and hands on this result.
      return rc == nullptr;
    }
    std::string loaded;
  };
  FakeHost host;
  auto blank = std::make_shared<Loader>(test::Probe(), kHostBlank, 0, -1);
  EXPECT_FALSE(blank->ReloadState());
  host.On(PT_REQ_BLANK_GET_STATE, [](uint32_t, uint8_t* r) {
    // The answer is a length at 9 and the bytes from 13, with no zero at the end. The length
    // decides how much is loaded.
    std::memcpy(r + 13, "1=5\r\n", 5);
    StoreI32(r + 9, 5);
    return 1;
  });
  EXPECT_TRUE(blank->ReloadState());
  EXPECT_EQ(blank->loaded, "1=5\r\n");
}

// ---- Binding to the module's form ----

// A headless form that notes which blank it was saving for.
class NotingForm : public fake::RecordingForm {
 public:
  void SaveToBlank() override {
    fake::RecordingForm::SaveToBlank();
    // Notes the blank bound at the moment of saving. During a change of blanks this shows whether
    // the input went to the old one or the new one.
    savedFor.push_back(FBlank);
  }
  std::vector<const tRMTBlank*> savedFor;
};

class FormBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The descriptor is shared by the whole program, so its form is kept aside here and put back
    // in TearDown. Otherwise later tests would meet this one.
    saved_ = std::move(ModuleDescriptor().Form);
    ModuleDescriptor().Form = std::make_unique<NotingForm>();
    // Points to the form without owning it. The descriptor does, so the pointer is dead once that
    // form is replaced or reset.
    form_ = static_cast<NotingForm*>(ModuleDescriptor().Form.get());
  }
  void TearDown() override { ModuleDescriptor().Form = std::move(saved_); }

  FakeHost host_;
  NotingForm* form_ = nullptr;
  std::unique_ptr<tModuleFormView> saved_;
};

TEST_F(FormBinding, ShowInFormBindsShowsAndFocuses) {
  auto blank = MakeProbe(kHostBlank);
  EXPECT_FALSE(blank->IsShown());
  blank->ShowInForm(2);
  EXPECT_TRUE(blank->IsShown());
  EXPECT_EQ(blank->FForm, form_);
  EXPECT_EQ(form_->CurrentBlank(), blank.get());
  EXPECT_TRUE(form_->Visible());
  // The argument of ShowInForm ends up as the field that gets the focus.
  EXPECT_EQ(form_->calls().lastFocusField, 2);
}

TEST_F(FormBinding, ShowingAnotherBlankLetsTheFirstGoAfterSavingItsInput) {
  auto first = MakeProbe(kHostBlank);
  auto second = MakeProbe(kHostBlank + 1);
  first->ShowInForm(0);
  // Forgets saves made while the first blank was shown, so the list holds only those caused by the
  // change.
  form_->savedFor.clear();
  second->ShowInForm(1);
  EXPECT_FALSE(first->IsShown());
  EXPECT_EQ(first->FForm, nullptr);
  EXPECT_TRUE(second->IsShown());
  ASSERT_FALSE(form_->savedFor.empty());
  // All input must go to the first blank. Saving after the form had switched would write it into
  // the second one.
  for (const tRMTBlank* b : form_->savedFor) EXPECT_EQ(b, first.get());
}

TEST_F(FormBinding, ReleaseFormHidesAndUnbinds) {
  auto blank = MakeProbe(kHostBlank);
  blank->ShowInForm(0);
  blank->ReleaseForm();
  EXPECT_FALSE(form_->Visible());
  EXPECT_EQ(form_->CurrentBlank(), nullptr);
  EXPECT_EQ(blank->FForm, nullptr);
  EXPECT_FALSE(blank->IsShown());
}

TEST_F(FormBinding, SetFormNoneHidesAShownForm) {
  auto blank = MakeProbe(kHostBlank);
  blank->ShowInForm(0);
  // Removing the form also hides it, just as ReleaseForm does.
  blank->SetForm(nullptr);
  EXPECT_FALSE(form_->Visible());
  EXPECT_EQ(blank->FForm, nullptr);
}

TEST_F(FormBinding, TheShownBlankReachesItsForm) {
  auto blank = MakeProbe(kHostBlank);
  blank->ShowInForm(0);
  const fake::RecordingForm::Calls before = form_->calls();
  blank->RefreshForm();
  blank->UpdateFormState();
  // Cleared after the refresh and the state update, so only the four calls below count. Each saves
  // the form's input once, which lets the blank decide on what is currently typed.
  form_->savedFor.clear();
  EXPECT_TRUE(blank->CanProceed());
  EXPECT_TRUE(blank->CanStartTalk());
  EXPECT_TRUE(blank->CanConnectCall(nullptr));
  blank->OnCallEvent(nullptr, 3);
  EXPECT_EQ(form_->calls().refreshes, before.refreshes + 1);
  EXPECT_EQ(form_->calls().sourceSigns, before.sourceSigns + 1);
  EXPECT_EQ(form_->calls().controlStates, before.controlStates + 1);
  EXPECT_EQ(form_->savedFor, std::vector<const tRMTBlank*>(4, blank.get()));
}

TEST_F(FormBinding, ABlankTheFormDoesNotShowNeverTouchesIt) {
  auto shown = MakeProbe(kHostBlank);
  auto other = MakeProbe(kHostBlank + 1);
  shown->ShowInForm(0);
  other->FForm = form_;  // a stale binding: the form shows another blank
  const fake::RecordingForm::Calls before = form_->calls();
  other->RefreshForm();
  other->UpdateFormState();
  other->SaveFormInput();
  // The form stays as it is because it shows another blank, but this one still drops its own
  // pointer, as the last check shows.
  other->ReleaseForm();
  EXPECT_EQ(form_->calls().refreshes, before.refreshes);
  EXPECT_EQ(form_->calls().sourceSigns, before.sourceSigns);
  EXPECT_EQ(form_->calls().saves, before.saves);
  EXPECT_EQ(form_->calls().hides, before.hides);
  EXPECT_TRUE(shown->IsShown());
  EXPECT_EQ(other->FForm, nullptr);
}

TEST_F(FormBinding, IsFormUpdatingFollowsTheUpdateCounter) {
  auto blank = MakeProbe(kHostBlank);
  EXPECT_FALSE(blank->IsFormUpdating());
  blank->ShowInForm(0);
  EXPECT_FALSE(blank->IsFormUpdating());
  form_->BeginUpdate();
  EXPECT_TRUE(blank->IsFormUpdating());
  form_->EndUpdate();
  // One EndUpdate too many. The counter stops at 0, so a later BeginUpdate would still be noticed.
  form_->EndUpdate();
  EXPECT_EQ(form_->UpdateCount(), 0);
  EXPECT_FALSE(blank->IsFormUpdating());
}

TEST_F(FormBinding, ADetachedCopyIsBoundOnlyByTheForm) {
  auto copy = MakeProbe(0, 0, -1);
  EXPECT_EQ(copy->FForm, nullptr);
  EXPECT_FALSE(copy->IsShown());
  // Binding from the form's side sets the blank's side as well, so IsShown becomes true without
  // ShowInForm.
  form_->SetBlank(copy.get());
  EXPECT_TRUE(copy->IsShown());
}

TEST_F(FormBinding, DestroyingAShownBlankLeavesTheFormFree) {
  auto blank = MakeProbe(kHostBlank);
  blank->ShowInForm(0);
  // This is the last reference, so the blank is destroyed here while still shown. The form must
  // hide and let go, or it would keep a dangling pointer.
  blank.reset();
  EXPECT_EQ(form_->CurrentBlank(), nullptr);
  EXPECT_FALSE(form_->Visible());
}

TEST_F(FormBinding, DestroyingTheFormFirstLeavesTheBlankFree) {
  auto blank = MakeProbe(kHostBlank);
  blank->ShowInForm(0);
  // The opposite order: the form goes first and must clear the blank's pointer to it.
  ModuleDescriptor().Form.reset();
  // The form has been destroyed, so the fixture's pointer must not be used again. TearDown does
  // not use it and only puts the old form back.
  form_ = nullptr;
  EXPECT_EQ(blank->FForm, nullptr);
  EXPECT_FALSE(blank->IsShown());
  blank->ShowInForm(0);  // no form: nothing happens
  EXPECT_EQ(blank->FForm, nullptr);
}

}  // namespace
}  // namespace pt
