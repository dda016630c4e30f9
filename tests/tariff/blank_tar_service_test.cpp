// tBlankTarService against a fake tariff subsystem: the records of opening, start, update and
// finish at the offsets the tariff subsystem reads, and the states and answers they leave.
#include "tariff/blank_tar_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixtures/fake_query_host.h"
#include "registry/rmt_call.h"
#include "support/clock.h"
#include "tariff/fake_blank.h"

namespace pt {
namespace {

using fake::At;
using fake::FakeBlank;
using fake::kKeyHi;
using fake::kKeyLo;
using fake::QueryBytes;
using fake::QueryHost;
using fake::QueryImage;
using fake::SameBytes;
using fake::ToSecond;

// Function numbers of the four service queries. ServiceHost registers its answers under them, and
// Sent and QueryImage use them to pick out or build the record of one step.
constexpr int32_t kOpen = 30, kStart = 40, kUpdate = 50, kFinish = 60;

// A tariff subsystem that answers every service query with recognisable values.
class ServiceHost : public QueryHost {
 public:
  // Each step answers with its own values, for example 900, 800 and 700 permitted seconds, so a
  // getter shows which step's answer was read last. The offsets differ from step to step as well,
  // so each record has to be read with its own layout.
  ServiceHost() {
    Answer(kOpen, [](QueryBytes& q) {
      q.SetI32(1166, 701);  // service id
      q.SetI32(1170, 60);   // update period
      q.SetI32(1174, 3);
      q.SetI32(1178, 4);
      q.SetI32(1182, 900);  // permitted seconds
    });
    // Offset 1182 holds answer 4 here, while the opening keeps its permitted seconds there.
    // Reading this record with the opening's layout would give 44 seconds instead of 800.
    Answer(kStart, [](QueryBytes& q) {
      q.SetI32(1178, 33);
      q.SetI32(1182, 44);
      q.SetI32(1186, 800);
    });
    // Captures this so that a test can change cost or permitted between two updates and see the
    // new value in the next answer.
    Answer(kUpdate, [this](QueryBytes& q) {
      q.SetI32(1110, 333);
      q.SetI32(1114, 444);
      q.SetI32(1118, permitted);
      q.SetI64(1126, cost);
      q.SetI32(1134, 555);
    });
    // The 64-bit cost stands at 1105 with the 32-bit answer 5 right behind it at 1113, so the
    // record is packed and neither field is aligned.
    Answer(kFinish, [](QueryBytes& q) {
      q.SetI64(1105, 987654);
      q.SetI32(1113, 666);
    });
  }
  int32_t permitted = 700;
  Money cost = 12345;
};

// The constructor sends the opening query itself, so a host has to be in place before this is
// called. The given time, brought to the second, is also what GetLastTime returns until an update
// succeeds.
std::unique_ptr<tBlankTarService> OpenService(FakeBlank& blank, double time = At(10, 0, 0)) {
  return std::make_unique<tBlankTarService>(blank, 0, 12, time, "74951234567", "84951234567", "S1",
                                            7);
}

TEST(BlankTarService, OpeningRecordAndAnswers) {
  // Clock and opening time lie apart and both have a fraction. That separates GetLastTime, the
  // given time brought to the second, from GetAnswerTime, the clock's time unchanged.
  const double now = At(10, 0, 2, 600);
  ScopedFakeClock clock(now);
  ServiceHost host;
  FakeBlank blank;
  const double t = At(10, 0, 1, 750);
  // The three texts are longer than the record takes: 70 and 80 characters are cut to 64, and 1100
  // to 1024.
  const std::string number(70, '7');
  const std::string called(80, '8');
  const std::string services(1100, 's');
  tBlankTarService service(blank, 2, 12, t, number, called, services, 7);
  ASSERT_EQ(host.Sent(kOpen).size(), 1u);
  EXPECT_TRUE(SameBytes(host.Sent(kOpen)[0], QueryImage(1328, kOpen, kKeyLo, kKeyHi)
                                                 .I32(48, 2)
                                                 .I32(52, 12)
                                                 .F64(56, ToSecond(t))
                                                 .Text(64, number.substr(0, 64))
                                                 .Text(133, services.substr(0, 1024))
                                                 .I32(1162, 7)
                                                 .Text(1190, called.substr(0, 64))));
  EXPECT_EQ(service.GetState(), kTarServiceOpened);
  EXPECT_EQ(service.GetServiceId(), 701);
  EXPECT_EQ(service.GetUpdatePeriod(), 60);
  EXPECT_EQ(service.GetAnswer3(), 3);
  EXPECT_EQ(service.GetAnswer4(), 4);
  EXPECT_EQ(service.GetPermittedSeconds(), 900);
  EXPECT_EQ(service.GetLastTime(), ToSecond(t));
  EXPECT_EQ(service.GetAnswerTime(), now);
  // The opening's answer carries neither of these, so they still have their starting values, 0 for
  // the cost and -1 for answer 5.
  EXPECT_EQ(service.GetCost(), 0);
  EXPECT_EQ(service.GetAnswer5(), -1);
  EXPECT_FALSE(service.IsActive());
}

// A failing status and a missing answer count alike. The service object exists afterwards in state
// none, from which StartService refuses to go on.
TEST(BlankTarService, FailedOpeningLeavesStateNone) {
  for (const bool answered : {false, true}) {
    QueryHost host;
    // The id is written in both rounds, so the 0 expected below can only come from leaving the
    // record unread.
    host.OnQuery(kOpen, [&](QueryBytes& q, uint8_t*) {
      q.SetI32(1166, 701);
      q.Answer(answered ? 5 : 0, 0);  // answered with a failing status, or not at all
      return answered;
    });
    FakeBlank blank;
    tBlankTarService service(blank, 0, 12, At(10, 0, 0), "7", "8", "", 1);
    EXPECT_EQ(service.GetState(), kTarServiceNone);
    EXPECT_EQ(service.GetServiceId(), 0) << "answers of a failed query are not read";
    EXPECT_FALSE(service.StartService(1, 0, At(10, 0, 0), "7", "", false));
  }
}

// Opening has no early exit for a missing key: the record goes out with -1 in both halves of the
// key, at 16 and 20.
TEST(BlankTarService, OpeningIsSentEvenWithoutKey) {
  ServiceHost host;
  FakeBlank blank;
  blank.key = kNoDbKey;
  auto service = OpenService(blank);
  ASSERT_EQ(host.Sent(kOpen).size(), 1u);
  EXPECT_EQ(host.Sent(kOpen)[0].View().I32(16), -1);
  EXPECT_EQ(host.Sent(kOpen)[0].View().I32(20), -1);
}

// The reserve flag changes one field of the record: the time at 52 is the clock's second for a
// real start and -1.0 for a reservation. The state becomes started in both cases, so it does not
// tell the two apart.
TEST(BlankTarService, StartRecord) {
  struct Case {
    bool reserveOnly;
    double startTime;
  } cases[] = {{false, ToSecond(At(10, 0, 9, 990))}, {true, -1.0}};
  for (const Case& c : cases) {
    ScopedFakeClock clock(At(10, 0, 9, 990));
    ServiceHost host;
    FakeBlank blank;
    auto service = OpenService(blank);
    // The record holds two times, the clock's at 52 and the caller's at 68. They lie more than
    // four seconds apart, so mixing them up would show.
    const double t = At(10, 0, 5, 400);
    const std::string services(1030, 'q');
    EXPECT_TRUE(service->StartService(9, 4, t, "74951234567", services, c.reserveOnly));
    ASSERT_EQ(host.Sent(kStart).size(), 1u);
    EXPECT_TRUE(SameBytes(host.Sent(kStart)[0], QueryImage(1194, kStart, kKeyLo, kKeyHi)
                                                    .I32(48, 701)
                                                    .F64(52, c.startTime)
                                                    .I32(60, 9)
                                                    .F64(68, ToSecond(t))
                                                    .I32(76, 4)
                                                    .Text(80, "74951234567")
                                                    .Text(149, services.substr(0, 1024))));
    EXPECT_EQ(service->GetState(), kTarServiceStarted);
    EXPECT_EQ(service->GetAnswer3(), 33);
    EXPECT_EQ(service->GetAnswer4(), 44);
    EXPECT_EQ(service->GetPermittedSeconds(), 800);
    EXPECT_EQ(service->GetServices(), services) << "the whole text given is kept";
    EXPECT_EQ(service->GetAnswerTime(), At(10, 0, 9, 990));
  }
}

// A service can be started once. Both the started and the fixed state refuse, and a refused call
// sends nothing, hence the single start record at the end.
TEST(BlankTarService, StartOnlyFromStateOne) {
  ServiceHost host;
  FakeBlank blank;
  auto service = OpenService(blank);
  ASSERT_TRUE(service->StartService(1, 0, At(10, 0, 0), "7", "S", false));
  EXPECT_FALSE(service->StartService(1, 0, At(10, 0, 0), "7", "S", false)) << "already started";
  ASSERT_TRUE(service->UpdateService(5, true, "S", 0, false));
  EXPECT_FALSE(service->StartService(1, 0, At(10, 0, 0), "7", "S", false)) << "fixed";
  EXPECT_EQ(host.Sent(kStart).size(), 1u);
}

// A failed start changes nothing: the permitted seconds stay at the opening's 900 instead of the 1
// in the failed record, and the services text stays empty.
TEST(BlankTarService, FailedStartKeepsStateOne) {
  ServiceHost host;
  // Registered after the host's constructor has run, this takes the place of the start answer set
  // there.
  host.OnQuery(kStart, [](QueryBytes& q, uint8_t*) {
    q.SetI32(1186, 1);
    q.Answer(2, 0);
    return true;
  });
  FakeBlank blank;
  auto service = OpenService(blank);
  EXPECT_FALSE(service->StartService(1, 0, At(10, 0, 0), "7", "S", false));
  EXPECT_EQ(service->GetState(), kTarServiceOpened);
  EXPECT_EQ(service->GetPermittedSeconds(), 900);
  EXPECT_EQ(service->GetServices(), "");
}

TEST(BlankTarService, UpdateRecordAndAnswers) {
  ScopedFakeClock clock(At(10, 1, 0, 300));
  ServiceHost host;
  FakeBlank blank;
  // This time reappears at 65 in the first update, as the time of the step before it. The start in
  // between runs with the clock at 10:01:00.300 but does not move the last time.
  auto service = OpenService(blank, At(10, 0, 0, 500));
  ASSERT_TRUE(service->StartService(1, 0, At(10, 0, 0), "7", "S", false));
  // One character more than the 1024 the record takes, so a cut that is off by one would show.
  const std::string services(1025, 'u');
  ASSERT_TRUE(service->UpdateService(60, false, services, 8, false));
  ASSERT_EQ(host.Sent(kUpdate).size(), 1u);
  EXPECT_TRUE(SameBytes(host.Sent(kUpdate)[0], QueryImage(1146, kUpdate, kKeyLo, kKeyHi)
                                                   .I32(48, 701)
                                                   .I32(52, 60)
                                                   .F64(56, ToSecond(At(10, 1, 0, 300)))
                                                   .U8(64, 0)
                                                   .F64(65, ToSecond(At(10, 0, 0, 500)))
                                                   .Text(73, services.substr(0, 1024))
                                                   .I32(1102, 8)));
  EXPECT_EQ(service->GetState(), kTarServiceStarted);
  EXPECT_EQ(service->GetAnswer3(), 333);
  EXPECT_EQ(service->GetAnswer4(), 444);
  EXPECT_EQ(service->GetPermittedSeconds(), 700);
  EXPECT_EQ(service->GetCost(), 12345);
  EXPECT_EQ(service->GetAnswer5(), 555);
  EXPECT_EQ(service->GetLastTime(), ToSecond(At(10, 1, 0, 300)));

  // The second update continues the chain: it sends the first update's time as the previous one,
  // and its fix flag moves the state from started to fixed.
  clock.Set(At(10, 2, 0));
  ASSERT_TRUE(service->UpdateService(120, true, "S", 0, false));
  const QueryBytes second = host.Sent(kUpdate)[1].View();
  EXPECT_EQ(second.U8(64), 1);
  EXPECT_EQ(second.F64(65), ToSecond(At(10, 1, 0, 300))) << "the time of the last update";
  EXPECT_EQ(service->GetState(), kTarServiceFixed);
}

TEST(BlankTarService, UpdateOnlyWhileStarted) {
  ServiceHost host;
  FakeBlank blank;
  auto service = OpenService(blank);
  // The force flag lifts the check for unchanged arguments, not the need for a started service.
  EXPECT_FALSE(service->UpdateService(10, false, "S", 0, true));
  EXPECT_TRUE(host.Sent(kUpdate).empty());
}

// Each row is compared with the update sent just before it: 60 seconds, "S" and 0. One different
// argument is enough to send again, and so is the force or the fix flag. A skipped update returns
// true here because it repeats the result of the last one, which succeeded.
TEST(BlankTarService, UpdateIsSkippedWhileNothingChanged) {
  struct Case {
    int32_t duration;
    bool fix;
    const char* services;
    int32_t value;
    bool force;
    bool sent;
  } cases[] = {
      {60, false, "S", 0, false, false},  // the same again
      {61, false, "S", 0, false, true},  {60, false, "T", 0, false, true},
      {60, false, "S", 1, false, true},  {60, false, "S", 0, true, true},
      {60, true, "S", 0, false, true},  // the fix flag always sends
  };
  for (const Case& c : cases) {
    ServiceHost host;
    FakeBlank blank;
    auto service = OpenService(blank);
    ASSERT_TRUE(service->StartService(1, 0, At(10, 0, 0), "7", "S", false));
    ASSERT_TRUE(service->UpdateService(60, false, "S", 0, false));
    // Changed after the first update, so GetCost shows whether a second answer was read: 12345
    // after a skip, 99 after a query.
    host.cost = 99;
    EXPECT_TRUE(service->UpdateService(c.duration, c.fix, c.services, c.value, c.force));
    EXPECT_EQ(host.Sent(kUpdate).size(), c.sent ? 2u : 1u) << c.duration << c.services;
    EXPECT_EQ(service->GetCost(), c.sent ? 99 : 12345);
  }
}

TEST(BlankTarService, UpdateAfterAFixedOneIsSent) {
  ServiceHost host;
  FakeBlank blank;
  auto service = OpenService(blank);
  ASSERT_TRUE(service->StartService(1, 0, At(10, 0, 0), "7", "S", true));
  ASSERT_TRUE(service->UpdateService(60, true, "S", 0, false));
  // Duration, services and value equal those of the last update, yet this one is not skipped,
  // because the last one carried the fix flag. The fixed state is therefore not final for updates.
  EXPECT_TRUE(service->UpdateService(60, false, "S", 0, false));
  EXPECT_EQ(host.Sent(kUpdate).size(), 2u);
  EXPECT_EQ(service->GetState(), kTarServiceStarted) << "without the fix flag: state 2";
}

// The failure is stored together with its arguments, so repeating the same call gives false
// without a new query. A caller that relies on plain repetition gets no retry.
TEST(BlankTarService, FailedUpdateIsRememberedAndLeavesTheAnswers) {
  ServiceHost host;
  FakeBlank blank;
  auto service = OpenService(blank);
  ASSERT_TRUE(service->StartService(1, 0, At(10, 0, 0), "7", "S", false));
  // The record holds a cost of 5 but the query counts as unanswered, so the cost of 0 below shows
  // that it was not taken over.
  host.OnQuery(kUpdate, [](QueryBytes& q, uint8_t*) {
    q.SetI64(1126, 5);
    return false;
  });
  EXPECT_FALSE(service->UpdateService(30, false, "S", 0, false));
  EXPECT_FALSE(service->UpdateService(30, false, "S", 0, false)) << "the last answer again";
  EXPECT_EQ(host.Sent(kUpdate).size(), 1u);
  EXPECT_EQ(service->GetCost(), 0);
  EXPECT_EQ(service->GetState(), kTarServiceStarted);
  EXPECT_EQ(service->GetLastTime(), ToSecond(At(10, 0, 0)));
}

TEST(BlankTarService, FinishRecord) {
  ScopedFakeClock clock(At(10, 5, 0, 250));
  ServiceHost host;
  FakeBlank blank;
  auto service = OpenService(blank);
  ASSERT_TRUE(service->StartService(1, 0, At(10, 0, 0), "7", "S", false));
  tChargeInfo info;
  info.ChargeNumber2 = 11;
  info.ChargeNumber = 22;
  info.Value = {1, 2, 3, 4, 5, 6, 7, 8};
  info.EndTime = At(10, 4, 59);
  // The charge info has to be set before FinishService, which copies the eight value bytes, the
  // end time and ChargeNumber into the record. The image has no entry for ChargeNumber2; its 11 is
  // only read back from the service.
  service->SetChargeInfo(info);
  const std::string services(1030, 'f');
  EXPECT_TRUE(service->FinishService(300, 509, services, 3));
  ASSERT_EQ(host.Sent(kFinish).size(), 1u);
  QueryImage image(1270, kFinish, kKeyLo, kKeyHi);
  image.I32(48, 701)
      .I32(52, 300)
      .F64(56, ToSecond(At(10, 5, 0, 250)))
      .I32(64, 509)
      .I32(68, 3)
      .Text(72, services.substr(0, 1024))
      .F64(1137, At(10, 4, 59))
      .I32(1145, 22);
  // Puts 1 to 8 at 1129 to 1136, directly before the end time at 1137. Eight different bytes make
  // a wrong order visible.
  for (int i = 0; i < 8; ++i) image.U8(1129 + static_cast<size_t>(i), static_cast<uint8_t>(i + 1));
  EXPECT_TRUE(SameBytes(host.Sent(kFinish)[0], image));
  EXPECT_EQ(service->GetCost(), 987654);
  EXPECT_EQ(service->GetAnswer5(), 666);
  EXPECT_EQ(service->GetServices(), services);
  EXPECT_EQ(service->GetState(), kTarServiceStarted) << "finishing leaves the state";
  EXPECT_EQ(service->GetChargeNumber2(), 11);
}

// The time sent depends on the duration. 60 matches the last update, so that update's time goes
// out although the clock has moved on by half a minute; 61 does not match, so the current time is
// sent. The second round also shows that a finish does not block another one.
TEST(BlankTarService, FinishSendsTheLastUpdatesTimeForItsDuration) {
  ScopedFakeClock clock(At(10, 1, 0, 400));
  ServiceHost host;
  FakeBlank blank;
  auto service = OpenService(blank);
  ASSERT_TRUE(service->StartService(1, 0, At(10, 0, 0), "7", "S", false));
  ASSERT_TRUE(service->UpdateService(60, false, "S", 0, false));
  clock.Set(At(10, 1, 30, 900));
  struct Case {
    int32_t duration;
    double time;
  } cases[] = {{60, ToSecond(At(10, 1, 0, 400))}, {61, ToSecond(At(10, 1, 30, 900))}};
  for (const Case& c : cases) {
    ASSERT_TRUE(service->FinishService(c.duration, 0, "S", 0));
    EXPECT_EQ(host.Sent(kFinish).back().View().F64(56), c.time) << c.duration;
  }
}

TEST(BlankTarService, FinishWithoutEndTimeSendsNowAndStampEndSetsIt) {
  ScopedFakeClock clock(At(11, 0, 0, 321));
  ServiceHost host;
  FakeBlank blank;
  auto service = OpenService(blank);
  ASSERT_TRUE(service->FinishService(0, 501, "", 0)) << "sent in any state";
  // The end time keeps its fraction, while the time at 56 is brought to the second, although both
  // come from the same clock.
  EXPECT_EQ(host.Sent(kFinish)[0].View().F64(1137), At(11, 0, 0, 321));
  EXPECT_EQ(host.Sent(kFinish)[0].View().F64(56), ToSecond(At(11, 0, 0, 321)))
      << "no update yet: now";
  clock.Set(At(11, 0, 7));
  // A stamped end time wins over the clock: the finish two seconds later still sends 11:00:07. The
  // stamp therefore has to be set before the finish that is to carry it.
  service->StampEnd();
  EXPECT_EQ(service->GetEndTime(), At(11, 0, 7));
  clock.Set(At(11, 0, 9));
  ASSERT_TRUE(service->FinishService(0, 501, "", 0));
  EXPECT_EQ(host.Sent(kFinish)[1].View().F64(1137), At(11, 0, 7));
}

// Cost and services text are replaced only by an answered finish. Here the update's 12345 and "S"
// stay, although "S,T" was passed in.
TEST(BlankTarService, FailedFinishKeepsTheCostOfTheLastUpdate) {
  ServiceHost host;
  FakeBlank blank;
  auto service = OpenService(blank);
  ASSERT_TRUE(service->StartService(1, 0, At(10, 0, 0), "7", "S", false));
  ASSERT_TRUE(service->UpdateService(60, false, "S", 0, false));
  host.OnQuery(kFinish, [](QueryBytes&, uint8_t*) { return false; });
  EXPECT_FALSE(service->FinishService(60, 8, "S,T", 0));
  EXPECT_EQ(service->GetCost(), 12345);
  EXPECT_EQ(service->GetServices(), "S");
}

}  // namespace
}  // namespace pt
