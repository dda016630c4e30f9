/*
 * Checks the typed requests that module code sends to the host, one wrapper function per request
 * code. The tests follow a common path: call the wrapper with a FakeHost that does not answer,
 * check the default result and the exact record sent, then install an answer and check how it is
 * decoded. Offsets in the records are written out as numbers because they are the binary layout
 * shared with the host; the fields begin at 9, behind the header. Wrappers that return objects
 * take them from the fake's registry, so the handle or key in the answer decides which object
 * comes back.
 */
#include "wire/host_requests.h"
#include "module/blank_factory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "blank/blank_lookup.h"
#include "blank/rmt_blank.h"
#include "fixtures/fake_host.h"
#include "registry/host_objects.h"
#include "registry/rmt_call.h"
#include "registry/rmt_conn.h"
#include "registry/rmt_session.h"
#include "support/clock.h"
#include "wire/record.h"

namespace pt {
namespace {

using fake::FakeHost;
using fake::SeenRequest;

// Handle under which the blank requests are sent; the tests do not register a blank for it, as the
// wrappers just pass it on.
constexpr uint32_t kBlank = 0x515;

// The one request the host saw, checked for code, handle and Size.
const SeenRequest& Only(const FakeHost& host, int32_t code, uint32_t handle, size_t size) {
  // Exactly one request must have been made by now, so call this before asking a second time. The
  // result refers to an element of host.requests and is read before further requests are added.
  EXPECT_EQ(host.requests.size(), 1u);
  const SeenRequest& seen = host.requests.at(0);
  EXPECT_EQ(seen.code, code);
  EXPECT_EQ(seen.handle, handle);
  EXPECT_EQ(seen.record.size(), size);
  return seen;
}

// Requests that answer one int32 at 9 of a 13-byte record.
struct IntCase {
  const char* name;
  int32_t code;
  uint32_t handle;
  // Wraps the call so that functions with different signatures and result types fit one table; the
  // bool of the busy request is mapped to 1 or 0.
  std::function<int32_t()> ask;
  int32_t fallback;
};

TEST(HostRequests, IntAnswersAndTheirDefaults) {
  const IntCase cases[] = {
      {"order number", PT_REQ_BLANK_GET_ORDER_NUMBER, kBlank,
       [] { return RequestBlankOrderNumber(kBlank); }, -1},
      {"tar error", PT_REQ_BLANK_GET_TAR_ERROR, kBlank, [] { return RequestBlankTarError(kBlank); },
       0},
      {"tar param", PT_REQ_BLANK_GET_TAR_PARAM, kBlank, [] { return RequestBlankTarParam(kBlank); },
       -1},
      {"host busy", PT_REQ_IS_HOST_BUSY, 0, [] { return RequestIsHostBusy() ? 1 : 0; }, 0},
  };
  for (const IntCase& c : cases) {
    {
      // Three situations are kept apart, each with its own host: no callback at all, a callback
      // that does not answer, and one that writes 1 at offset 9.
      FakeHost host(/*withCallback=*/false);
      EXPECT_EQ(c.ask(), c.fallback) << c.name << " without a host";
    }
    {
      FakeHost host;
      EXPECT_EQ(c.ask(), c.fallback) << c.name << " unanswered";
      const SeenRequest& seen = Only(host, c.code, c.handle, PT_SIZE_REQ_INT);
      // The field goes out as zero even where the default is -1, so the default comes from the
      // missing answer and not from the record.
      for (size_t i = 9; i < seen.record.size(); ++i) EXPECT_EQ(seen.record[i], 0) << c.name;
    }
    {
      FakeHost host;
      host.AnswerI32(c.code, 9, 1);
      EXPECT_EQ(c.ask(), 1) << c.name << " answered";
    }
  }
}

TEST(HostRequests, NumericParametersAndTheirDefaults) {
  struct Case {
    int32_t number;
    // Defaults depend on the parameter number: 4 falls back to 0, 101 to 30, and the others listed
    // to -1.
    int32_t fallback;
  } cases[] = {{1, -1}, {3, -1}, {4, 0}, {101, 30}, {103, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(HostParamDefault(c.number), c.fallback) << c.number;
    {
      FakeHost host(/*withCallback=*/false);
      EXPECT_EQ(GetHostParamInt(c.number), c.fallback) << c.number;
    }
    {
      FakeHost host;
      EXPECT_EQ(GetHostParamInt(c.number), c.fallback) << c.number;
      const SeenRequest& seen = Only(host, PT_REQ_GET_PARAM, 0, PT_SIZE_REQ_GET_PARAM);
      EXPECT_EQ(LoadI32(&seen.record[9]), c.number);
      // The record holds the parameter number at 9, the size of the value area at 13 and the value
      // from 17; a numeric parameter has an area of 4 bytes.
      EXPECT_EQ(LoadI32(&seen.record[13]), 4);
      EXPECT_EQ(LoadI32(&seen.record[17]), 0);
    }
    {
      FakeHost host;
      host.AnswerI32(PT_REQ_GET_PARAM, 17, 555);
      EXPECT_EQ(GetHostParamInt(c.number), 555) << c.number;
      // The extra argument must not affect an answered parameter: the host's 555 wins over 8.
      EXPECT_EQ(GetHostParamInt(c.number, 8), 555) << c.number;
    }
  }
}

TEST(HostRequests, WarningTimeBeforeTheHostIsThereIsThirtySeconds) {
  FakeHost host(/*withCallback=*/false);
  EXPECT_EQ(GetHostParamInt(PT_PARAM_WARN_TIME), 30);
}

TEST(HostRequests, AccessPrefixIsATextParameter) {
  {
    FakeHost host;
    EXPECT_EQ(GetAccessPrefix(), "8");
    const SeenRequest& seen = Only(host, PT_REQ_GET_PARAM, 0, PT_SIZE_REQ_GET_PARAM_TEXT);
    EXPECT_EQ(LoadI32(&seen.record[9]), 111);
    // A text parameter uses the same request code as a numeric one; the area size of 32768 and the
    // longer record set them apart.
    EXPECT_EQ(LoadI32(&seen.record[13]), 32768);
    for (size_t i = 17; i < seen.record.size(); ++i) ASSERT_EQ(seen.record[i], 0) << i;
  }
  {
    FakeHost host(/*withCallback=*/false);
    EXPECT_EQ(GetAccessPrefix(), "8");
  }
  {
    FakeHost host;
    host.On(PT_REQ_GET_PARAM, [](uint32_t, uint8_t* r) {
      // Four bytes are copied so that the terminating zero goes along with the three digits.
      std::memcpy(r + 17, "810", 4);
      return 1;
    });
    EXPECT_EQ(GetAccessPrefix(), "810");
  }
}

TEST(HostRequests, UnterminatedTextParameterIsCutAtItsArea) {
  FakeHost host;
  host.On(PT_REQ_GET_PARAM, [](uint32_t, uint8_t* r) {
    std::memset(r + 17, 'x', PT_SIZE_REQ_GET_PARAM_TEXT - 17);  // up to the last byte
    return 1;
  });
  // With no zero byte up to the end of the record, the length has to come from the declared area;
  // a plain C string read would run past it.
  EXPECT_EQ(GetHostParamText(111, "8"), std::string(32768, 'x'));
}

TEST(HostRequests, KeyGoesToTheHostAndMayComeBackChanged) {
  {
    FakeHost host;
    HostKeyAnswer a = RequestHostKey(0x1234, 4 | 1);
    EXPECT_FALSE(a.Consumed);
    // Without an answer the caller gets its own key code back, so it can go on handling the key.
    EXPECT_EQ(a.KeyCode, 0x1234);
    const SeenRequest& seen = Only(host, PT_REQ_KEY, 0, PT_SIZE_REQ_KEY);
    EXPECT_EQ(LoadU16(&seen.record[9]), 0x1234);
    // The second argument is sent unchanged as an int32 at 11, so 4 | 1 arrives as 5.
    EXPECT_EQ(LoadI32(&seen.record[11]), 5);
    EXPECT_EQ(seen.record[15], 0);
  }
  {
    FakeHost host;
    host.On(PT_REQ_KEY, [](uint32_t, uint8_t* r) {
      // The host may rewrite the key code in place at 9 and marks the key as consumed in the byte
      // at 15; the two are read back independently.
      StoreU16(r + 9, 0x71);
      r[15] = 1;
      return 1;
    });
    HostKeyAnswer a = RequestHostKey(0x70, 0);
    EXPECT_TRUE(a.Consumed);
    EXPECT_EQ(a.KeyCode, 0x71);
  }
}

TEST(HostRequests, SessionBecomesTheRegistrysSessionObject) {
  FakeHost host;
  EXPECT_EQ(RequestCurrentSession(), nullptr) << "unanswered";
  host.AnswerI32(PT_REQ_GET_SESSION, 9, 0);
  EXPECT_EQ(RequestCurrentSession(), nullptr) << "handle 0";
  // Setting a new answer for the same code replaces the earlier one, so a single host serves the
  // whole sequence.
  host.AnswerI32(PT_REQ_GET_SESSION, 9, 300);
  std::shared_ptr<tRMTSession> session = RequestCurrentSession();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->Handle, 300u);
  EXPECT_EQ(host.registry.ObjectByKey(300), session);
  EXPECT_EQ(RequestCurrentSession(), session) << "one object per handle";
  // Four calls made four requests: the wrapper asks the host each time, even after the session
  // object exists.
  ASSERT_EQ(host.With(PT_REQ_GET_SESSION).size(), 4u);
  EXPECT_EQ(host.With(PT_REQ_GET_SESSION)[0].record.size(), size_t{PT_SIZE_REQ_INT});
}

TEST(HostRequests, FormNoticesCarryNoRecord) {
  FakeHost host;
  host.defaultAnswer = 1;
  EXPECT_TRUE(NotifyFormShown());
  EXPECT_TRUE(NotifyFormHidden());
  ASSERT_EQ(host.requests.size(), 2u);
  EXPECT_EQ(host.requests[0].code, PT_REQ_FORM_SHOWN);
  EXPECT_EQ(host.requests[1].code, PT_REQ_FORM_HIDDEN);
  EXPECT_FALSE(host.requests[0].hadRecord);
  EXPECT_FALSE(host.requests[1].hadRecord);
}

TEST(HostRequests, PrintCarriesTheBlanksKeyAndTemplate) {
  struct Case {
    int32_t code;
    std::function<bool()> ask;
    // Both requests share one record layout; the case value is what must arrive at 13, behind the
    // key at 9.
    int32_t value;
  } cases[] = {
      {PT_REQ_PRINT_BLANK, [] { return RequestPrintBlank(kBlank, 0x80000002u, 1300); }, 1300},
      {PT_REQ_PRINT_BLANK_WITH, [] { return RequestPrintBlankWith(kBlank, 0x80000002u, 77); }, 77},
  };
  for (const Case& c : cases) {
    FakeHost host;
    EXPECT_FALSE(c.ask());
    const SeenRequest& seen = Only(host, c.code, kBlank, PT_SIZE_REQ_PRINT_BLANK);
    // The key has its top bit set, so it is compared unsigned.
    EXPECT_EQ(LoadU32(&seen.record[9]), 0x80000002u);
    EXPECT_EQ(LoadI32(&seen.record[13]), c.value);
    host.AnswerTrue(c.code);
    EXPECT_TRUE(c.ask());
  }
}

TEST(HostRequests, TariffErrorText) {
  {
    FakeHost host;
    EXPECT_EQ(RequestTariffErrorText(2, 17), "");
    // The 1046 bytes are 17 before the text, 1025 of text and an int32 at 1042.
    const SeenRequest& seen = Only(host, PT_REQ_GET_TARIFF_ERROR_TEXT, 0, 1046);
    EXPECT_EQ(LoadI32(&seen.record[9]), 2);
    EXPECT_EQ(LoadI32(&seen.record[13]), 17);
    for (size_t i = 17; i < seen.record.size(); ++i) ASSERT_EQ(seen.record[i], 0) << i;
  }
  {
    FakeHost host;
    host.On(PT_REQ_GET_TARIFF_ERROR_TEXT, [](uint32_t, uint8_t* r) {
      std::memcpy(r + 17, "no tariff", 10);
      return 1;
    });
    EXPECT_EQ(RequestTariffErrorText(2, 17), "no tariff");
  }
  {
    FakeHost host;
    host.On(PT_REQ_GET_TARIFF_ERROR_TEXT, [](uint32_t, uint8_t* r) {
      // Filling up to the record's end also overwrites the trailing int32, so a read without a
      // limit would return 1029 characters instead of 1025.
      std::memset(r + 17, 'e', 1046 - 17);
      return 1;
    });
    EXPECT_EQ(RequestTariffErrorText(2, 17), std::string(1042 - 17, 'e'))
        << "cut where the trailing int32 starts";
  }
}

TEST(HostRequests, TimesDefaultToNow) {
  // The fixed clock makes "now" a known value; both times used here are exact in binary, so they
  // can be compared with EXPECT_EQ.
  ScopedFakeClock clock(45000.25);
  struct Case {
    int32_t code;
    std::function<double()> ask;
  } cases[] = {
      {PT_REQ_BLANK_GET_ORDER_TIME, [] { return RequestBlankOrderTime(kBlank); }},
      {PT_REQ_BLANK_GET_TIME, [] { return RequestBlankTime(kBlank); }},
  };
  for (const Case& c : cases) {
    FakeHost host;
    EXPECT_EQ(c.ask(), 45000.25);
    // Called for its checks alone; it has to come before the second ask, which would make the
    // request count 2.
    Only(host, c.code, kBlank, PT_SIZE_REQ_DATE);
    host.On(c.code, [](uint32_t, uint8_t* r) {
      StoreF64(r + 9, 44000.5);
      return 1;
    });
    EXPECT_EQ(c.ask(), 44000.5);
  }
}

TEST(HostRequests, BlankStateLengthIsCutToTheDataArea) {
  struct Case {
    int32_t length;
    bool present;
    // Lengths above 8192 are cut to the data area. Zero is a valid empty state, whereas a negative
    // length means there is no state at all.
    size_t taken;
  } cases[] = {
      {5, true, 5},  {0, true, 0}, {8192, true, 8192}, {8193, true, 8192}, {0x7FFFFFFF, true, 8192},
      {-1, false, 0}};
  for (const Case& c : cases) {
    FakeHost host;
    host.On(PT_REQ_BLANK_GET_STATE, [&c](uint32_t, uint8_t* r) {
      // The data area is filled completely, whatever length is claimed, so the size of the result
      // depends on the length field alone.
      std::memset(r + 13, 's', 8206 - 13);
      StoreI32(r + 9, c.length);
      return 1;
    });
    std::optional<std::string> state = RequestBlankState(kBlank);
    ASSERT_EQ(state.has_value(), c.present) << c.length;
    if (c.present) {
      EXPECT_EQ(*state, std::string(c.taken, 's')) << c.length;
    }
    const SeenRequest& seen = Only(host, PT_REQ_BLANK_GET_STATE, kBlank, 8206);
    // The fake keeps the record as it was sent, before the handler changed it: this reads 2
    // although the handler has stored c.length there.
    EXPECT_EQ(LoadI32(&seen.record[9]), 2);
    for (size_t i = 13; i < seen.record.size(); ++i) ASSERT_EQ(seen.record[i], 0) << i;
  }
  FakeHost host;
  EXPECT_FALSE(RequestBlankState(kBlank).has_value()) << "unanswered";
}

TEST(HostRequests, ShowMessageCutsTo256Characters) {
  struct Case {
    std::string text;
    size_t sent;
  } cases[] = {{std::string(300, 'm'), 256},
               {std::string(256, 'm'), 256},
               {"Hi", 2},
               {"", 0},
               {std::string("ab\0cd", 5), 2}};
  for (const Case& c : cases) {
    FakeHost host;
    RequestBlankShowMessage(kBlank, c.text);
    const SeenRequest& seen = Only(host, PT_REQ_BLANK_SHOW_MESSAGE, kBlank, 274);
    // The length field counts the terminating zero: 300 characters are cut to 256 and announced as
    // 257.
    EXPECT_EQ(LoadI32(&seen.record[9]), static_cast<int32_t>(c.sent + 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&seen.record[13]), c.sent),
              c.text.substr(0, c.sent));
    // Starts at the terminator, so this covers both the closing zero and the unused rest of the
    // record.
    for (size_t i = 13 + c.sent; i < seen.record.size(); ++i) ASSERT_EQ(seen.record[i], 0) << i;
  }
}

TEST(HostRequests, BlankCallOfAParty) {
  FakeHost host;
  EXPECT_EQ(RequestBlankCall(kBlank, 'B'), nullptr) << "unanswered";
  const SeenRequest& seen = Only(host, PT_REQ_BLANK_GET_CALL, kBlank, 14);
  // The party letter takes one byte at 9, which moves the handle to the unaligned offset 10 and
  // makes the record 14 bytes long.
  EXPECT_EQ(seen.record[9], 'B');
  EXPECT_EQ(LoadI32(&seen.record[10]), 0);

  host.AnswerI32(PT_REQ_BLANK_GET_CALL, 10, 0);
  EXPECT_EQ(RequestBlankCall(kBlank, 'A'), nullptr) << "handle 0";
  host.AnswerI32(PT_REQ_BLANK_GET_CALL, 10, 77);
  std::shared_ptr<tRMTCall> call = RequestBlankCall(kBlank, 'A');
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->Handle, 77u);
  EXPECT_EQ(host.registry.FindItem(77)->Kind, ekCall);

  // Handles of calls and sessions share one registry. Taking 78 for a session first means the
  // request must return null rather than treat that object as a call.
  host.registry.SessionByHandle(78);
  host.AnswerI32(PT_REQ_BLANK_GET_CALL, 10, 78);
  EXPECT_EQ(RequestBlankCall(kBlank, 'A'), nullptr) << "registered as a session";
}

TEST(HostRequests, BlankConnection) {
  FakeHost host;
  EXPECT_EQ(RequestBlankConnection(kBlank), nullptr);
  Only(host, PT_REQ_BLANK_GET_CONNECTION, kBlank, 13);
  // No connection 90 is registered beforehand; the wrapper's lookup creates the entry, which is
  // then found with its kind.
  host.AnswerI32(PT_REQ_BLANK_GET_CONNECTION, 9, 90);
  std::shared_ptr<tRMTConn> conn = RequestBlankConnection(kBlank);
  ASSERT_NE(conn, nullptr);
  EXPECT_EQ(conn->Handle, 90u);
  EXPECT_EQ(host.registry.FindItem(90)->Kind, ekConnection);
}

TEST(HostRequests, OrderOperationsAnswerTheHostsBoolean) {
  struct Case {
    int32_t code;
    // Plain function pointers suffice because these five requests share one signature and need
    // nothing but the handle.
    bool (*ask)(uint32_t);
  } cases[] = {{PT_REQ_BLANK_ARCHIVATE, &RequestBlankArchivate},
               {PT_REQ_BLANK_ANNULATE, &RequestBlankAnnulate},
               {PT_REQ_BLANK_POSTPONE, &RequestBlankPostpone},
               {PT_REQ_BLANK_EXECUTE, &RequestBlankExecute},
               {PT_REQ_BLANK_STORE, &RequestBlankStore}};
  for (const Case& c : cases) {
    FakeHost host;
    EXPECT_FALSE(c.ask(kBlank)) << c.code;
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].code, c.code);
    EXPECT_EQ(host.requests[0].handle, kBlank);
    EXPECT_FALSE(host.requests[0].hadRecord);
    host.AnswerTrue(c.code);
    EXPECT_TRUE(c.ask(kBlank)) << c.code;
  }
}

TEST(HostRequests, DuplicateIsTheBlankTheHostCreatedMeanwhile) {
  FakeHost host;
  EXPECT_EQ(RequestBlankDuplicate(kBlank), nullptr) << "unanswered";
  Only(host, PT_REQ_BLANK_DUPLICATE, kBlank, 13);
  host.On(PT_REQ_BLANK_DUPLICATE, [&host](uint32_t, uint8_t* r) {
    // The blank is created while the request is still running, and the handler's own reference
    // ends with it, so the wrapper has to find the blank through the registry.
    auto copy = CreateBlank(host.registry, 0x616, 0, 5, 0, nullptr, 0);
    // The answer is the key the registry gave the blank, not the host handle 0x616.
    StoreU32(r + 9, host.registry.BlankKey(copy.get()));
    return 1;
  });
  std::shared_ptr<tRMTBlank> copy = RequestBlankDuplicate(kBlank);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Handle, 0x616u);
  // An unregistered key gives null; unlike calls and connections, a blank is not created by
  // looking it up.
  host.AnswerI32(PT_REQ_BLANK_DUPLICATE, 9, 0x7FFF0000);
  EXPECT_EQ(RequestBlankDuplicate(kBlank), nullptr) << "unknown key";
}

TEST(HostRequests, TarCodeIsReadAsAtMost65Characters) {
  {
    FakeHost host;
    EXPECT_EQ(RequestBlankTarCode(kBlank), "");
    const SeenRequest& seen = Only(host, PT_REQ_BLANK_GET_TAR_CODE, kBlank, 82);
    // The record announces 64 characters, yet up to 65 are read back when no terminator is found.
    EXPECT_EQ(LoadI32(&seen.record[9]), 64);
    for (size_t i = 13; i < seen.record.size(); ++i) ASSERT_EQ(seen.record[i], 0) << i;
  }
  {
    FakeHost host;
    host.On(PT_REQ_BLANK_GET_TAR_CODE, [](uint32_t, uint8_t* r) {
      std::memcpy(r + 13, "T-12", 5);
      return 1;
    });
    EXPECT_EQ(RequestBlankTarCode(kBlank), "T-12");
  }
  {
    FakeHost host;
    host.On(PT_REQ_BLANK_GET_TAR_CODE, [](uint32_t, uint8_t* r) {
      // All 69 bytes from 13 to the end are filled; the result takes 65 of them and leaves out the
      // last four.
      std::memset(r + 13, 'c', 82 - 13);
      return 1;
    });
    EXPECT_EQ(RequestBlankTarCode(kBlank), std::string(65, 'c'));
  }
}

TEST(HostRequests, DbKeyHalvesArePresetToNone) {
  FakeHost host;
  EXPECT_EQ(RequestBlankDbKey(kBlank), -1);
  const SeenRequest& seen = Only(host, PT_REQ_BLANK_GET_DB_KEY, kBlank, 25);
  // The field at 9 gives the 8 bytes of the two key halves, which follow at 13 and 17.
  EXPECT_EQ(LoadI32(&seen.record[9]), 8);
  EXPECT_EQ(LoadI32(&seen.record[13]), -1);
  EXPECT_EQ(LoadI32(&seen.record[17]), -1);
  EXPECT_EQ(LoadI32(&seen.record[21]), 0);
  host.On(PT_REQ_BLANK_GET_DB_KEY, [](uint32_t, uint8_t* r) {
    StoreI32(r + 13, 12345);
    StoreI32(r + 17, 2);
    return 1;
  });
  // The low half is the number and the high half the index, so the result is 2 * 2^32 + 12345.
  EXPECT_EQ(RequestBlankDbKey(kBlank), MakeDbKey(12345, 2));
}

}  // namespace
}  // namespace pt
