// The host's answers to the module's query records, built byte by byte as RunQuery sends them.
#include "query_answerer.h"

#include <gtest/gtest.h>

#include "db_fixture.h"
#include "money_text.h"
#include "support/cp1251.h"

namespace pt::host {
namespace {

using namespace query;

constexpr int64_t kRub = kMoneyUnit;
// 10 August 2005 at 12:00 and at 23:30.
constexpr double kNoon = 38574.5;
constexpr double kLateEvening = 38574.0 + 23.5 / 24.0;

class QueryAnswererTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    db_.emplace(ExchangeDb::Create(PathOf("q.db")));
    db_->AddSettlement({0, "8495", {"МОСКВА", "МОСКВА-ЦЕНТР"}, {"T1", "T2", "T3", "T4"}, 5, 77});
    db_->AddSettlement({0, "84822", {"ТВЕРЬ"}, {"", "", "", ""}, 1, 69});
    db_->AddSubscriber({0, "ИВАНОВ ИВАН", "3123456", "НЕВСКИЙ ПР.", "28", "15", ""});
    db_->AddSubscriber({0, "ИВАНОВА МАРИЯ", "", "УЛ. САДОВАЯ", "", "4", ""});
    db_->AddSubscriber({0, "ПЕТРОВ", "4901122", "", "", "", ""});
    db_->AddTranslationRule({-1, "3", "3", "78123", "03"});
    db_->AddCallingPoint({0, "812", "DESK", "812", 1000 * kRub});
    db_->AddCallingPoint({1, "495", "МОСКВА", "495", kMoscowBalance});
    db_->AddPrice({-1, "7812", "SPB", kDay, kNight});
    db_->AddTariffItem({16, "УВЕД", "!1Уведомление", kNotice});
    db_->AddTariffItem({1000, "НО", "!2Нет ответа", 0});
    OrderRow order;
    order.hostHandle = 5001;
    order.orderNumber = 1;
    order.callingPoint = 1;
    orderId_ = static_cast<int32_t>(db_->AddOrder(order));
    answerer_.emplace(*db_);
  }

  QueryMessage OrderQuery(int32_t function, size_t size) {
    return QueryMessage(function, size, orderId_, 0);
  }
  static std::string W(const std::string& utf8) { return Utf8ToCp1251(utf8); }
  static std::string U(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

  static constexpr int64_t kMoscowBalance = 100 * kRub;
  static constexpr int64_t kDay = 15 * kRub;
  static constexpr int64_t kNight = 9 * kRub;
  static constexpr int64_t kNotice = 5 * kRub;
  std::optional<ExchangeDb> db_;
  std::optional<QueryAnswerer> answerer_;
  int32_t orderId_ = 0;
};

// ---- Directory ----

TEST_F(QueryAnswererTest, SettlementByCodeFillsTheFirstLongElement) {
  using namespace settlement;
  QueryMessage m(kFnSettlement, kByCodeSize, -1, 0);
  m.Query().SetText(kSearchText, kCodeMax, "8495");
  m.Query().SetI32(kSearchBy, 0);
  m.Query().SetI32(kCount, kByCodeRoom);
  m.Query().SetI32(kFirstElement, kArray);
  m.SizeElements(kArray, kByCodeRoom, kByCodeElementSize);
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  RecordView q = m.Query();
  EXPECT_EQ(m.Status(), kStatusAnswered);
  EXPECT_EQ(q.I32(kCount), 1);
  RecordView el = q.Sub(kArray, kByCodeElementSize);
  EXPECT_EQ(el.Text(kElCode, kElCodeMax + 1), "8495");
  EXPECT_EQ(U(el.Text(kElNames, kElNamesMax + 1)), "МОСКВА,МОСКВА-ЦЕНТР");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(el.Text(kElTexts[i], kElTextMax), "T" + std::to_string(i + 1));
  EXPECT_EQ(el.I32(kElFurtherValue), 5);
  EXPECT_EQ(el.I32(kElDirValue), 77);
  EXPECT_EQ(m.Message().I32(kMessageQSize), static_cast<int32_t>(kByCodeSize));
}

TEST_F(QueryAnswererTest, SettlementCodeNotInTheDirectoryIsRefused) {
  using namespace settlement;
  QueryMessage m(kFnSettlement, kByCodeSize, -1, 0);
  m.Query().SetText(kSearchText, kCodeMax, "8999");
  m.Query().SetI32(kCount, kByCodeRoom);
  m.Query().SetI32(kFirstElement, kArray);
  m.SizeElements(kArray, kByCodeRoom, kByCodeElementSize);
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  EXPECT_EQ(m.Status(), kStatusRefused);
  EXPECT_EQ(m.Query().I32(kCount), 0);
  EXPECT_EQ(m.Query().Text(kArray + kElNames, kElNamesMax), "");
}

TEST_F(QueryAnswererTest, SettlementsByNameKeepToTheRoomAnnounced) {
  using namespace settlement;
  struct Case {
    std::string text;
    int32_t room;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"МОС", 100, {"8495"}},
      {"%", 100, {"84822", "8495"}},
      {"%", 1, {"84822"}},
      {"ЛЕНИНГРАД", 100, {}},
  };
  for (const Case& c : cases) {
    QueryMessage m(kFnSettlement, kByNameSize, -1, 0);
    m.Query().SetText(kSearchText, kNameMax, W(c.text));
    m.Query().SetI32(kSearchBy, 1);
    m.Query().SetI32(kCount, c.room);
    m.Query().SetI32(kFirstElement, kArray);
    m.SizeElements(kArray, kByNameElements, kByNameElementSize);
    ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
    EXPECT_EQ(m.Status(), kStatusAnswered);
    RecordView q = m.Query();
    ASSERT_EQ(q.I32(kCount), static_cast<int32_t>(c.codes.size())) << c.text;
    for (size_t i = 0; i < c.codes.size(); ++i) {
      EXPECT_EQ(q.Text(kArray + i * kByNameElementSize + kElCode, 18), c.codes[i]) << c.text;
    }
  }
}

TEST_F(QueryAnswererTest, SubscribersByNameGiveNamePhoneAndAddress) {
  using namespace subscriber;
  QueryMessage m(kFnSubscriber, kSize, -1, 0);
  RecordView q = m.Query();
  q.SetI32(kPattern, 1);
  q.SetText(kPattern + kElName, 100, W("иванов"));
  q.SetI32(kCount, kRoom);
  q.SetI32(kFirstElement, kArray);
  m.SizeElements(kArray, kElements, kElementSize);
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  EXPECT_EQ(m.Status(), kStatusAnswered);
  ASSERT_EQ(q.I32(kCount), 2);
  struct Expected {
    std::string name, phone, street, house, flat;
  };
  const Expected expected[] = {{"ИВАНОВ ИВАН", "3123456", "НЕВСКИЙ ПР.", "28", "15"},
                               {"ИВАНОВА МАРИЯ", "", "УЛ. САДОВАЯ", "", "4"}};
  for (size_t i = 0; i < 2; ++i) {
    RecordView el = q.Sub(kArray + i * kElementSize, kElementSize);
    EXPECT_EQ(el.I32(kElSize), static_cast<int32_t>(kElementSize));
    EXPECT_EQ(U(el.Text(kElName, kElNameMax)), expected[i].name);
    EXPECT_EQ(el.Text(kElPhone, kElPhoneMax), expected[i].phone);
    EXPECT_EQ(U(el.Text(kElStreet, kElStreetMax)), expected[i].street);
    EXPECT_EQ(el.Text(kElHouse, kElHouseMax), expected[i].house);
    EXPECT_EQ(el.Text(kElFlat, kElFlatMax), expected[i].flat);
  }
}

TEST_F(QueryAnswererTest, NumberTranslationAnswersTheRuleOrNothing) {
  using namespace translation;
  struct Case {
    std::string number, prefix, third, tariff, second;
  };
  const Case cases[] = {{"3123456", "3", "3", "78123", "03"}, {"9123456", "", "", "", ""}};
  for (const Case& c : cases) {
    QueryMessage m(kFnNumberTranslation, kSize, -1, 0);
    m.Query().SetI32(kCallingPoint, 1);
    m.Query().SetText(kNumber, kTextMax, c.number);
    ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
    RecordView q = m.Query();
    EXPECT_EQ(m.Status(), kStatusAnswered);
    EXPECT_EQ(q.Text(kPrefix, kTextMax + 1), c.prefix) << c.number;
    EXPECT_EQ(q.Text(kThird, kTextMax + 1), c.third) << c.number;
    EXPECT_EQ(q.Text(kTariff, kTextMax + 1), c.tariff) << c.number;
    EXPECT_EQ(q.Text(kSecond, kTextMax + 1), c.second) << c.number;
  }
}

// ---- Tariff session ----

TEST_F(QueryAnswererTest, CallingPointIsFoundByTheCallingNumberAndKeptWithTheOrder) {
  using namespace calling_point;
  db_->SetOrderCallingPoint(orderId_, -1);
  QueryMessage m = OrderQuery(kFnCallingPoint, kSize);
  m.Query().SetText(kCallingNumber, 32, "4957654321");
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  EXPECT_EQ(m.Status(), kStatusAnswered);
  EXPECT_EQ(m.Query().I32(kTariffParam), 1);
  EXPECT_EQ(m.Query().Text(kTariffCode, kTariffCodeMax + 1), "495");
  EXPECT_EQ(db_->OrderById(orderId_)->callingPoint, 1);

  QueryMessage unknown = OrderQuery(kFnCallingPoint, kSize);
  unknown.Query().SetText(kCallingNumber, 32, "3011111");
  ASSERT_TRUE(answerer_->AnswerQuery(unknown.data()));
  EXPECT_EQ(unknown.Status(), kStatusRefused);
  EXPECT_EQ(unknown.Result(), kTariffNoCallingPoint);
  EXPECT_EQ(db_->OrderById(orderId_)->tariffError, kTariffNoCallingPoint);
}

TEST_F(QueryAnswererTest, SessionOpensOnlyForAKnownOrder) {
  struct Case {
    int32_t keyLo, keyHi, status, result;
  };
  const Case cases[] = {
      {orderId_, 0, kStatusAnswered, 0},
      {orderId_ + 1, 0, kStatusRefused, kTariffNoOrder},
      {orderId_, 3, kStatusRefused, kTariffNoOrder},
      {orderId_, 0x1F, kStatusRefused, kTariffNoOrder},
      {-1, -1, kStatusRefused, kTariffNoOrder},
  };
  for (const Case& c : cases) {
    QueryMessage m(kFnOpenSession, open_session::kSize, c.keyLo, c.keyHi);
    m.Query().SetI32(open_session::kMode, 1);
    ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
    EXPECT_EQ(m.Status(), c.status) << c.keyLo << "/" << c.keyHi;
    EXPECT_EQ(m.Result(), c.result) << c.keyLo << "/" << c.keyHi;
  }
}

TEST_F(QueryAnswererTest, ServiceListNamesEveryItemWithItsNumber) {
  using namespace service_list;
  QueryMessage m = OrderQuery(kFnServiceList, kSize);
  RecordView q = m.Query();
  q.SetI32(kTypeId, 3);
  q.SetI32(kCount, kRoom);
  q.SetI32(kFirstElement, kArray);
  m.SizeElements(kArray, kRoom, kElementSize);
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  const auto items = db_->TariffItems();
  ASSERT_EQ(q.I32(kCount), static_cast<int32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    RecordView el = q.Sub(kArray + i * kElementSize, kElementSize);
    EXPECT_EQ(el.U16(kElNumber), items[i].number);
    EXPECT_EQ(U(el.Text(kElCode, kElCodeMax + 1)), items[i].code);
    EXPECT_EQ(U(el.Text(kElName, kElNameMax + 1)), items[i].name);
  }
}

TEST_F(QueryAnswererTest, PermittedDurationIsTheWholeMinutesTheMoneyPays) {
  using namespace permitted_duration;
  struct Case {
    int64_t balance;
    std::string services;
    double time;
    int32_t seconds;
  };
  const Case cases[] = {
      {kMoscowBalance, "", kNoon, static_cast<int32_t>(kMoscowBalance / kDay * 60)},
      {kMoscowBalance, "", kLateEvening, static_cast<int32_t>(kMoscowBalance / kNight * 60)},
      {kMoscowBalance, W("УВЕД"), kNoon,
       static_cast<int32_t>((kMoscowBalance - kNotice) / kDay * 60)},
      {kDay - 1, "", kNoon, 0},
      {kNotice - 1, W("УВЕД"), kNoon, 0},
  };
  for (const Case& c : cases) {
    db_->Db()
        .Prepare("UPDATE calling_points SET balance = ?1 WHERE id = 1")
        .Bind(1, c.balance)
        .Run();
    QueryMessage m = OrderQuery(kFnPermittedDuration, kSize);
    RecordView q = m.Query();
    q.SetI32(kTariffKind, 12);
    q.SetF64(kTime, c.time);
    q.SetText(kServices, 1024, c.services);
    q.SetText(kTariffNumber, 64, "78123123456");
    ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
    EXPECT_EQ(m.Status(), kStatusAnswered);
    EXPECT_EQ(q.I32(kDuration), c.seconds) << MoneyText(c.balance) << " " << c.time;
  }
}

TEST_F(QueryAnswererTest, TalkCostCountsStartedMinutesAndServices) {
  using namespace talk_cost;
  struct Case {
    int32_t duration;
    std::string number, services;
    double time;
    int32_t status;
    int64_t cost;
  };
  const Case cases[] = {
      {60, "78123123456", "", kNoon, kStatusAnswered, kDay},
      {61, "78123123456", "", kNoon, kStatusAnswered, 2 * kDay},
      {125, "78123123456", "", kLateEvening, kStatusAnswered, 3 * kNight},
      {0, "78123123456", W("УВЕД,НО"), kNoon, kStatusAnswered, kNotice},
      {30, "", W("УВЕД"), kNoon, kStatusAnswered, kNotice},
      {30, "79991234567", "", kNoon, kStatusRefused, -10000},
      {30, "78123123456", W("НЕТАКОЙ"), kNoon, kStatusRefused, -10000},
  };
  for (const Case& c : cases) {
    QueryMessage m = OrderQuery(kFnTalkCost, kSize);
    RecordView q = m.Query();
    q.SetI32(kTariffKind, 12);
    q.SetText(kTariffNumber, 64, c.number);
    q.SetText(kServices, 1024, c.services);
    q.SetI32(kTimesCount, 1);
    q.SetI32(kDurationsCount, 1);
    q.SetI32(kTimesOffset, kTime);
    q.SetI32(kDurationsOffset, kDuration);
    q.SetI32(kCostsOffset, kCost);
    q.SetF64(kTime, c.time);
    q.SetI32(kDuration, c.duration);
    q.SetI64(kCost, -10000);
    ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
    EXPECT_EQ(m.Status(), c.status) << c.duration << " " << c.number;
    EXPECT_EQ(q.I64(kCost), c.cost) << c.duration << " " << c.number;
  }
}

TEST_F(QueryAnswererTest, ServicesCostIsTheSumOfTheirPrices) {
  using namespace services_cost;
  QueryMessage m = OrderQuery(kFnServicesCost, kSize);
  RecordView q = m.Query();
  q.SetI32(kRecordNumber, orderId_);
  q.SetText(kServices, 1024, W("НО, УВЕД"));
  q.SetI32(kFirstValue, -1);
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  EXPECT_EQ(m.Status(), kStatusAnswered);
  EXPECT_EQ(q.I64(kCost), kNotice);
}

// A whole tariff service: opened, started, updated and closed; the account pays the cost.
TEST_F(QueryAnswererTest, ServiceChargesTheCallingPointWhenClosed) {
  QueryMessage open = OrderQuery(kFnOpenService, open_service::kSize);
  open.Query().SetI32(open_service::kTariffKind, 12);
  open.Query().SetF64(open_service::kTime, kNoon);
  open.Query().SetText(open_service::kTariffNumber, 64, "78123123456");
  open.Query().SetText(open_service::kServices, 1024, W("УВЕД"));
  open.Query().SetText(open_service::kCalledNumber, 64, "3123456");
  ASSERT_TRUE(answerer_->AnswerQuery(open.data()));
  ASSERT_EQ(open.Status(), kStatusAnswered);
  const int32_t id = open.Query().I32(open_service::kServiceId);
  EXPECT_EQ(open.Query().I32(open_service::kPermitted),
            static_cast<int32_t>((kMoscowBalance - kNotice) / kDay * 60));

  QueryMessage start = OrderQuery(kFnStartService, start_service::kSize);
  start.Query().SetI32(start_service::kServiceId, id);
  start.Query().SetF64(start_service::kStartTime, kNoon);
  start.Query().SetF64(start_service::kTime, kNoon);
  start.Query().SetText(start_service::kTariffNumber, 64, "78123123456");
  start.Query().SetText(start_service::kServices, 1024, W("УВЕД"));
  ASSERT_TRUE(answerer_->AnswerQuery(start.data()));
  ASSERT_EQ(start.Status(), kStatusAnswered);

  const int32_t talked = 130;
  QueryMessage update = OrderQuery(kFnUpdateService, update_service::kSize);
  update.Query().SetI32(update_service::kServiceId, id);
  update.Query().SetI32(update_service::kDuration, talked);
  update.Query().SetF64(update_service::kTime, kNoon);
  update.Query().SetText(update_service::kServices, 1024, W("УВЕД"));
  ASSERT_TRUE(answerer_->AnswerQuery(update.data()));
  ASSERT_EQ(update.Status(), kStatusAnswered);
  const int64_t cost = 3 * kDay + kNotice;
  EXPECT_EQ(update.Query().I64(update_service::kCost), cost);
  EXPECT_EQ(update.Query().I32(update_service::kPermitted),
            static_cast<int32_t>((kMoscowBalance - kNotice) / kDay * 60) - talked);

  QueryMessage finish = OrderQuery(kFnFinishService, finish_service::kSize);
  finish.Query().SetI32(finish_service::kServiceId, id);
  finish.Query().SetI32(finish_service::kDuration, talked);
  finish.Query().SetI32(finish_service::kCloseCode, 8);
  finish.Query().SetText(finish_service::kServices, 1024, W("УВЕД"));
  ASSERT_TRUE(answerer_->AnswerQuery(finish.data()));
  ASSERT_EQ(finish.Status(), kStatusAnswered);
  EXPECT_EQ(finish.Query().I64(finish_service::kCost), cost);
  EXPECT_EQ(db_->CallingPointById(1)->balance, kMoscowBalance - cost);

  // A closed service cannot be closed again.
  ASSERT_TRUE(answerer_->AnswerQuery(finish.data()));
  EXPECT_EQ(finish.Status(), kStatusRefused);
  EXPECT_EQ(finish.Result(), kTariffServiceClosed);
  EXPECT_EQ(db_->CallingPointById(1)->balance, kMoscowBalance - cost);
}

TEST_F(QueryAnswererTest, ServiceOpensWithNegativeSecondsWhenTheMoneyDoesNotCoverTheServices) {
  db_->Db()
      .Prepare("UPDATE calling_points SET balance = ?1 WHERE id = 1")
      .Bind(1, kNotice - 1)
      .Run();
  QueryMessage open = OrderQuery(kFnOpenService, open_service::kSize);
  open.Query().SetF64(open_service::kTime, kNoon);
  open.Query().SetText(open_service::kTariffNumber, 64, "78123123456");
  open.Query().SetText(open_service::kServices, 1024, W("УВЕД"));
  ASSERT_TRUE(answerer_->AnswerQuery(open.data()));
  EXPECT_EQ(open.Status(), kStatusAnswered);
  EXPECT_LT(open.Query().I32(open_service::kPermitted), 0);
}

// ---- Records that do not hold together ----

TEST_F(QueryAnswererTest, ShortOrBrokenRecordsAreNotAnsweredAsIfWhole) {
  // A query record shorter than its function's layout.
  QueryMessage shortQuery(kFnTalkCost, 600, orderId_, 0);
  ASSERT_TRUE(answerer_->AnswerQuery(shortQuery.data()));
  EXPECT_EQ(shortQuery.Status(), kStatusShortRecord);
  EXPECT_EQ(shortQuery.Result(), 7);
  // An unknown function.
  QueryMessage unknown(999, 100, orderId_, 0);
  ASSERT_TRUE(answerer_->AnswerQuery(unknown.data()));
  EXPECT_EQ(unknown.Status(), kStatusUnknownFunction);
  // A QSize that runs past the message, and one below the header: not answered at all.
  QueryMessage past(kFnOpenSession, open_session::kSize, orderId_, 0);
  past.Message().SetI32(kMessageQSize, open_session::kSize + 2);
  EXPECT_FALSE(answerer_->AnswerQuery(past.data()));
  EXPECT_EQ(past.Status(), 3);
  QueryMessage tiny(kFnOpenSession, open_session::kSize, orderId_, 0);
  tiny.Message().SetI32(kMessageQSize, 40);
  EXPECT_FALSE(answerer_->AnswerQuery(tiny.data()));
  EXPECT_FALSE(answerer_->AnswerQuery(nullptr));
  // Answer-array offsets that point outside the record write nothing outside it.
  QueryMessage outside(kFnTalkCost, talk_cost::kSize, orderId_, 0);
  outside.Query().SetI32(talk_cost::kTimesCount, 1);
  outside.Query().SetI32(talk_cost::kDurationsCount, 1);
  outside.Query().SetI32(talk_cost::kTimesOffset, talk_cost::kTime);
  outside.Query().SetI32(talk_cost::kDurationsOffset, talk_cost::kDuration);
  outside.Query().SetI32(talk_cost::kCostsOffset, talk_cost::kSize - 4);
  ASSERT_TRUE(answerer_->AnswerQuery(outside.data()));
  EXPECT_EQ(outside.Status(), kStatusShortRecord);
}

TEST_F(QueryAnswererTest, TariffErrorTextsComeFromTheDatabase) {
  db_->SetTariffErrorText(0, kTariffNoPrice, "Нет тарифа");
  struct Case {
    int32_t index, code;
    bool answered;
    std::string text;
  };
  const Case cases[] = {
      {0, kTariffNoPrice, true, "Нет тарифа"},
      {3, kTariffNoPrice, true, "Нет тарифа"},
      {0, 77, true, "Ошибка тарификации 77"},
      {0, 0, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> record(tariff_error_text::kSize, 0);
    RecordView r(record.data(), record.size());
    r.SetI32(0, tariff_error_text::kSize);
    r.SetI32(tariff_error_text::kDbIndex, c.index);
    r.SetI32(tariff_error_text::kCode, c.code);
    EXPECT_EQ(answerer_->AnswerTariffErrorText(record.data()), c.answered) << c.code;
    EXPECT_EQ(U(r.Text(tariff_error_text::kText, tariff_error_text::kTextMax + 1)), c.text);
  }
}

}  // namespace
}  // namespace pt::host
