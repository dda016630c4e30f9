// The host's answers to the module's query records, built byte by byte as RunQuery sends them.
#include "exchange/query_answerer.h"

#include <gtest/gtest.h>

#include "db_fixture.h"
#include "exchange/money_text.h"
#include "support/cp1251.h"

namespace pt::host {
namespace {

// Money here is counted in units of kMoneyUnit to the rouble, held in int64_t, so a case can sit
// one unit below a price (kDay - 1) without rounding.
constexpr int64_t kRub = kMoneyUnit;
// 10 August 2005 at 12:00 and at 23:30.
constexpr double kNoon = 38574.5;
// Times are days with the time of day as the fraction: .5 is noon, and 23.5 / 24 is 23:30. Calls
// at this hour are priced with kNight, calls at kNoon with kDay.
constexpr double kLateEvening = 38574.0 + 23.5 / 24.0;

// Fills a fresh database before each test and puts one answerer on it. A test builds a record in a
// QueryMessage, passes its bytes to AnswerQuery, then reads the answer from those same bytes,
// since the answerer writes in place. What must outlast the message, such as balances, tariff
// services and account movements, is checked through db_.
class QueryAnswererTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    db_.emplace(ExchangeDb::Create(PathOf("q.db")));
    // The first settlement has two names and four filled texts, so a full element can show how
    // they are laid out; the second has one name and empty texts. Sorted by code as text, 84822
    // comes before 8495.
    db_->AddSettlement({0, "8495", {"МОСКВА", "МОСКВА-ЦЕНТР"}, {"T1", "T2", "T3", "T4"}, 5, 77});
    db_->AddSettlement({0, "84822", {"ТВЕРЬ"}, {"", "", "", ""}, 1, 69});
    // Two subscribers share the beginning ИВАНОВ and the third does not, so a search by that
    // beginning must return exactly two. Empty phone, house and flat fields are part of the data:
    // they must come back empty, not shift their neighbours.
    db_->AddSubscriber({0, "ИВАНОВ ИВАН", "3123456", "НЕВСКИЙ ПР.", "28", "15", ""});
    db_->AddSubscriber({0, "ИВАНОВА МАРИЯ", "", "УЛ. САДОВАЯ", "", "4", ""});
    db_->AddSubscriber({0, "ПЕТРОВ", "4901122", "", "", "", ""});
    // -1 in place of a calling point makes a rule or a price general: it serves points that have
    // no row of their own. The rule turns a number beginning with 3 into tariff prefix 78123,
    // which the price for 7812 below covers.
    db_->AddTranslationRule({-1, "3", "3", "78123", "03"});
    // The order belongs to point 1, not to this one. With 1000 roubles here against 100 there,
    // taking the wrong account would show at once: 66 paid minutes at noon instead of 6.
    db_->AddCallingPoint({0, "812", "DESK", "812", 1000 * kRub});
    db_->AddCallingPoint({1, "495", "МОСКВА", "495", kMoscowBalance});
    db_->AddPrice({-1, "7812", "SPB", kDay, kNight});
    // УВЕД costs money and НО costs nothing, so the cases can tell an item that is free from one
    // that is unknown. The codes are stored in UTF-8 and arrive in the queries as CP1251.
    db_->AddTariffItem({16, "УВЕД", "!1Уведомление", kNotice});
    db_->AddTariffItem({1000, "НО", "!2Нет ответа", 0});
    OrderRow order;
    order.hostHandle = 5001;
    order.callingPoint = 1;
    // AddNumberedOrder fills in order.id, so the id can be read only after this call. The record
    // key carries it as 32 bits, hence the cast.
    db_->AddNumberedOrder(order);
    orderId_ = static_cast<int32_t>(order.id);
    answerer_.emplace(*db_);
  }

  // Builds a query tied to the fixture's order: the low half of the key is the order id, the high
  // half is 0. Directory queries are built directly with -1 instead, since they concern no order.
  QueryMessage OrderQuery(int32_t function, size_t size) {
    return QueryMessage(function, size, orderId_, 0);
  }
  // Texts in the records are CP1251, while this source and the database hold UTF-8. W converts
  // what a test puts into a record, U what it reads back; Cyrillic compared without them would
  // differ byte for byte.
  static std::string W(const std::string& utf8) { return Utf8ToCp1251(utf8); }
  static std::string U(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

  // The sums are chosen so that the divisions leave a remainder. 100 roubles pay 6 whole minutes
  // by day (90, with 10 left) and 11 by night (99, with 1 left); after the 5 for the notice, 95
  // still pay 6 by day.
  static constexpr int64_t kMoscowBalance = 100 * kRub;
  static constexpr int64_t kDay = 15 * kRub;
  static constexpr int64_t kNight = 9 * kRub;
  static constexpr int64_t kNotice = 5 * kRub;
  // Declared before answerer_, which is built on *db_. Members are destroyed in reverse order, so
  // the answerer goes first and does not outlive its database.
  std::optional<ExchangeDb> db_;
  std::optional<QueryAnswerer> answerer_;
  int32_t orderId_ = 0;
};

// ---- Directory ----

TEST_F(QueryAnswererTest, SettlementByCodeFillsTheFirstLongElement) {
  QueryMessage m(PT_QF_SETTLEMENT, PT_SIZE_Q_SETTLEMENT_BY_CODE, -1, 0);
  m.Query().SetText(PT_Q_SETTLEMENT_SEARCH_TEXT, PT_Q_SETTLEMENT_CODE_CHARS, "8495");
  // 0 searches by code; the search by name sets 1 here and uses a longer search text and shorter
  // elements.
  m.Query().SetI32(PT_Q_SETTLEMENT_SEARCH_BY, 0);
  // This field works both ways: the query states how many elements it has room for, and the answer
  // replaces that with the number found.
  m.Query().SetI32(PT_Q_SETTLEMENT_COUNT, PT_Q_SETTLEMENT_BY_CODE_ROOM);
  m.Query().SetI32(PT_Q_SETTLEMENT_ELEMENTS_AT, PT_Q_SETTLEMENT_ELEMENTS);
  m.SizeElements(PT_Q_SETTLEMENT_ELEMENTS, PT_Q_SETTLEMENT_BY_CODE_ROOM,
                 PT_Q_SETTLEMENT_EL_FULL_SIZE);
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  RecordView q = m.Query();
  EXPECT_EQ(m.Status(), PT_QSTATUS_ANSWERED);
  EXPECT_EQ(q.I32(PT_Q_SETTLEMENT_COUNT), 1);
  RecordView el = q.Sub(PT_Q_SETTLEMENT_ELEMENTS, PT_Q_SETTLEMENT_EL_FULL_SIZE);
  EXPECT_EQ(el.Text(PT_Q_SETTLEMENT_EL_CODE, PT_Q_SETTLEMENT_EL_CODE_CHARS + 1), "8495");
  EXPECT_EQ(U(el.Text(PT_Q_SETTLEMENT_EL_NAMES, PT_Q_SETTLEMENT_EL_NAMES_CHARS + 1)),
            "МОСКВА,МОСКВА-ЦЕНТР");
  // T1 to T4 must land in the order they were stored; a swapped pair of offsets in
  // kSettlementTexts would fail here.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(el.Text(kSettlementTexts[i], PT_Q_SETTLEMENT_EL_TEXT_CHARS),
              "T" + std::to_string(i + 1));
  EXPECT_EQ(el.I32(PT_Q_SETTLEMENT_EL_FURTHER_VALUE), 5);
  EXPECT_EQ(el.I32(PT_Q_SETTLEMENT_EL_DIR_VALUE), 77);
  // The answer fills the record but keeps its announced size, even though one element is used out
  // of the room given.
  EXPECT_EQ(m.Message().I32(PT_R_QUERY_QSIZE), static_cast<int32_t>(PT_SIZE_Q_SETTLEMENT_BY_CODE));
}

// An unknown code is refused, whereas a name that matches nothing is answered with a count of 0.
// The count must also drop from the announced room to 0, or the caller would read empty elements
// as found ones.
TEST_F(QueryAnswererTest, SettlementCodeNotInTheDirectoryIsRefused) {
  QueryMessage m(PT_QF_SETTLEMENT, PT_SIZE_Q_SETTLEMENT_BY_CODE, -1, 0);
  m.Query().SetText(PT_Q_SETTLEMENT_SEARCH_TEXT, PT_Q_SETTLEMENT_CODE_CHARS, "8999");
  m.Query().SetI32(PT_Q_SETTLEMENT_COUNT, PT_Q_SETTLEMENT_BY_CODE_ROOM);
  m.Query().SetI32(PT_Q_SETTLEMENT_ELEMENTS_AT, PT_Q_SETTLEMENT_ELEMENTS);
  m.SizeElements(PT_Q_SETTLEMENT_ELEMENTS, PT_Q_SETTLEMENT_BY_CODE_ROOM,
                 PT_Q_SETTLEMENT_EL_FULL_SIZE);
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  EXPECT_EQ(m.Status(), kStatusRefused);
  EXPECT_EQ(m.Query().I32(PT_Q_SETTLEMENT_COUNT), 0);
  EXPECT_EQ(m.Query().Text(PT_Q_SETTLEMENT_ELEMENTS + PT_Q_SETTLEMENT_EL_NAMES,
                           PT_Q_SETTLEMENT_EL_NAMES_CHARS),
            "");
}

TEST_F(QueryAnswererTest, SettlementsByNameKeepToTheRoomAnnounced) {
  struct Case {
    std::string text;
    int32_t room;
    std::vector<std::string> codes;
  };
  // The results come in text order of the codes, so 84822 precedes 8495, and with room for one the
  // first of that order is kept. The last case finds nothing and still has the status of an
  // answer.
  const Case cases[] = {
      {"МОС", 100, {"8495"}},
      {"%", 100, {"84822", "8495"}},
      {"%", 1, {"84822"}},
      {"ЛЕНИНГРАД", 100, {}},
  };
  for (const Case& c : cases) {
    QueryMessage m(PT_QF_SETTLEMENT, PT_SIZE_Q_SETTLEMENT_BY_NAME, -1, 0);
    m.Query().SetText(PT_Q_SETTLEMENT_SEARCH_TEXT, PT_Q_SETTLEMENT_NAME_CHARS, W(c.text));
    m.Query().SetI32(PT_Q_SETTLEMENT_SEARCH_BY, 1);
    // The record is sized for PT_Q_SETTLEMENT_BY_NAME_ROOM elements whatever the case announces.
    // With c.room at 1 the bytes for a second element exist, so it is the announced count that
    // must stop the answerer, not the end of the record.
    m.Query().SetI32(PT_Q_SETTLEMENT_COUNT, c.room);
    m.Query().SetI32(PT_Q_SETTLEMENT_ELEMENTS_AT, PT_Q_SETTLEMENT_ELEMENTS);
    m.SizeElements(PT_Q_SETTLEMENT_ELEMENTS, PT_Q_SETTLEMENT_BY_NAME_ROOM,
                   PT_Q_SETTLEMENT_EL_SHORT_SIZE);
    ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
    EXPECT_EQ(m.Status(), PT_QSTATUS_ANSWERED);
    RecordView q = m.Query();
    ASSERT_EQ(q.I32(PT_Q_SETTLEMENT_COUNT), static_cast<int32_t>(c.codes.size())) << c.text;
    for (size_t i = 0; i < c.codes.size(); ++i) {
      // Elements of a search by name are PT_Q_SETTLEMENT_EL_SHORT_SIZE apart, not the full size
      // used by the search by code. A wrong step would still read the first code correctly and
      // fail on the second.
      EXPECT_EQ(q.Text(PT_Q_SETTLEMENT_ELEMENTS + i * PT_Q_SETTLEMENT_EL_SHORT_SIZE +
                           PT_Q_SETTLEMENT_EL_CODE,
                       18),
                c.codes[i])
          << c.text;
    }
  }
}

TEST_F(QueryAnswererTest, SubscribersByNameGiveNamePhoneAndAddress) {
  QueryMessage m(PT_QF_SUBSCRIBER, PT_SIZE_Q_SUBSCRIBER, -1, 0);
  // The view refers to the message's own bytes, so the q that sets up the query also reads the
  // answer after AnswerQuery.
  RecordView q = m.Query();
  q.SetI32(PT_Q_SUBSCRIBER_PATTERN, 1);
  // The pattern is an element of the same layout as the answers, with the name at its usual
  // offset. Lower case is deliberate: иванов must find ИВАНОВ ИВАН and ИВАНОВА МАРИЯ by their
  // beginning.
  q.SetText(PT_Q_SUBSCRIBER_PATTERN + PT_Q_SUBSCRIBER_EL_NAME, 100, W("иванов"));
  q.SetI32(PT_Q_SUBSCRIBER_COUNT, PT_Q_SUBSCRIBER_ANNOUNCED);
  q.SetI32(PT_Q_SUBSCRIBER_ELEMENTS_AT, PT_Q_SUBSCRIBER_ELEMENTS);
  m.SizeElements(PT_Q_SUBSCRIBER_ELEMENTS, PT_Q_SUBSCRIBER_ROOM, PT_Q_SUBSCRIBER_EL_SIZE);
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  EXPECT_EQ(m.Status(), PT_QSTATUS_ANSWERED);
  ASSERT_EQ(q.I32(PT_Q_SUBSCRIBER_COUNT), 2);
  struct Expected {
    std::string name, phone, street, house, flat;
  };
  const Expected expected[] = {{"ИВАНОВ ИВАН", "3123456", "НЕВСКИЙ ПР.", "28", "15"},
                               {"ИВАНОВА МАРИЯ", "", "УЛ. САДОВАЯ", "", "4"}};
  for (size_t i = 0; i < 2; ++i) {
    RecordView el =
        q.Sub(PT_Q_SUBSCRIBER_ELEMENTS + i * PT_Q_SUBSCRIBER_EL_SIZE, PT_Q_SUBSCRIBER_EL_SIZE);
    // Each answered element states its own length in bytes, which must equal the step between
    // elements.
    EXPECT_EQ(el.I32(PT_Q_SUBSCRIBER_EL_LENGTH), static_cast<int32_t>(PT_Q_SUBSCRIBER_EL_SIZE));
    EXPECT_EQ(U(el.Text(PT_Q_SUBSCRIBER_EL_NAME, PT_Q_SUBSCRIBER_EL_NAME_CHARS)), expected[i].name);
    EXPECT_EQ(el.Text(PT_Q_SUBSCRIBER_EL_PHONE, PT_Q_SUBSCRIBER_EL_PHONE_CHARS), expected[i].phone);
    EXPECT_EQ(U(el.Text(PT_Q_SUBSCRIBER_EL_STREET, PT_Q_SUBSCRIBER_EL_STREET_CHARS)),
              expected[i].street);
    EXPECT_EQ(el.Text(PT_Q_SUBSCRIBER_EL_HOUSE, PT_Q_SUBSCRIBER_EL_HOUSE_CHARS), expected[i].house);
    EXPECT_EQ(el.Text(PT_Q_SUBSCRIBER_EL_FLAT, PT_Q_SUBSCRIBER_EL_FLAT_CHARS), expected[i].flat);
  }
}

TEST_F(QueryAnswererTest, NumberTranslationAnswersTheRuleOrNothing) {
  struct Case {
    std::string number, prefix, third, tariff, second;
  };
  // 3123456 begins with the rule's prefix 3 and gets all four of its texts. 9123456 has no rule:
  // the query is still answered, with empty texts, so the caller learns of a missing rule from the
  // texts and not from the status.
  const Case cases[] = {{"3123456", "3", "3", "78123", "03"}, {"9123456", "", "", "", ""}};
  for (const Case& c : cases) {
    QueryMessage m(PT_QF_TRANSLATION, PT_SIZE_Q_TRANSLATION, -1, 0);
    m.Query().SetI32(PT_Q_TRANSLATION_CALLING_POINT, 1);
    m.Query().SetText(PT_Q_TRANSLATION_NUMBER, PT_Q_TRANSLATION_CHARS, c.number);
    ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
    RecordView q = m.Query();
    EXPECT_EQ(m.Status(), PT_QSTATUS_ANSWERED);
    EXPECT_EQ(q.Text(PT_Q_TRANSLATION_PREFIX, PT_Q_TRANSLATION_CHARS + 1), c.prefix) << c.number;
    EXPECT_EQ(q.Text(PT_Q_TRANSLATION_THIRD_PREFIX, PT_Q_TRANSLATION_CHARS + 1), c.third)
        << c.number;
    EXPECT_EQ(q.Text(PT_Q_TRANSLATION_TARIFF_PREFIX, PT_Q_TRANSLATION_CHARS + 1), c.tariff)
        << c.number;
    EXPECT_EQ(q.Text(PT_Q_TRANSLATION_SECOND_PREFIX, PT_Q_TRANSLATION_CHARS + 1), c.second)
        << c.number;
  }
}

// ---- Tariff session ----

TEST_F(QueryAnswererTest, CallingPointIsFoundByTheCallingNumberAndKeptWithTheOrder) {
  // The fixture already gives the order point 1. Clearing it first proves that the 1 read back
  // below was written by the query and was not there before.
  db_->SetOrderCallingPoint(orderId_, -1);
  QueryMessage m = OrderQuery(PT_QF_CALLING_POINT, PT_SIZE_Q_CALLING_POINT);
  // 4957654321 begins with 495, the number prefix of point 1. The answer hands back that point's
  // id as the tariff parameter and its code as text.
  m.Query().SetText(PT_Q_CALLING_POINT_NUMBER, 32, "4957654321");
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  EXPECT_EQ(m.Status(), PT_QSTATUS_ANSWERED);
  EXPECT_EQ(m.Query().I32(PT_Q_CALLING_POINT_TARIFF_PARAM), 1);
  EXPECT_EQ(
      m.Query().Text(PT_Q_CALLING_POINT_TARIFF_CODE, PT_Q_CALLING_POINT_TARIFF_CODE_CHARS + 1),
      "495");
  EXPECT_EQ(db_->OrderById(orderId_)->callingPoint, 1);

  QueryMessage unknown = OrderQuery(PT_QF_CALLING_POINT, PT_SIZE_Q_CALLING_POINT);
  // 3011111 begins with neither 812 nor 495. The refusal carries its reason in the result, and the
  // same code is stored in the order's row, so it can be read after the message is gone.
  unknown.Query().SetText(PT_Q_CALLING_POINT_NUMBER, 32, "3011111");
  ASSERT_TRUE(answerer_->AnswerQuery(unknown.data()));
  EXPECT_EQ(unknown.Status(), kStatusRefused);
  EXPECT_EQ(unknown.Result(), kTariffNoCallingPoint);
  EXPECT_EQ(db_->OrderById(orderId_)->tariffError, kTariffNoCallingPoint);
}

TEST_F(QueryAnswererTest, SessionOpensOnlyForAKnownOrder) {
  struct Case {
    int32_t keyLo, keyHi, status, result;
  };
  // Both halves of the key count. With 3 or 0x1F in the high half the low half still names a real
  // order, so an answerer that looked at the low half alone would wrongly open a session. orderId_
  // + 1 fails because the fixture has a single order.
  const Case cases[] = {
      {orderId_, 0, PT_QSTATUS_ANSWERED, 0},
      {orderId_ + 1, 0, kStatusRefused, kTariffNoOrder},
      {orderId_, 3, kStatusRefused, kTariffNoOrder},
      {orderId_, 0x1F, kStatusRefused, kTariffNoOrder},
      {-1, -1, kStatusRefused, kTariffNoOrder},
  };
  for (const Case& c : cases) {
    QueryMessage m(PT_QF_OPEN_SESSION, PT_SIZE_Q_OPEN_SESSION, c.keyLo, c.keyHi);
    m.Query().SetI32(PT_Q_OPEN_SESSION_MODE, 1);
    ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
    EXPECT_EQ(m.Status(), c.status) << c.keyLo << "/" << c.keyHi;
    EXPECT_EQ(m.Result(), c.result) << c.keyLo << "/" << c.keyHi;
  }
}

TEST_F(QueryAnswererTest, ServiceListNamesEveryItemWithItsNumber) {
  QueryMessage m = OrderQuery(PT_QF_SERVICE_LIST, PT_SIZE_Q_SERVICE_LIST);
  RecordView q = m.Query();
  q.SetI32(PT_Q_SERVICE_LIST_BLANK_TYPE, 3);
  q.SetI32(PT_Q_SERVICE_LIST_COUNT, PT_Q_SERVICE_LIST_ROOM);
  q.SetI32(PT_Q_SERVICE_LIST_ELEMENTS_AT, PT_Q_SERVICE_LIST_ELEMENTS);
  m.SizeElements(PT_Q_SERVICE_LIST_ELEMENTS, PT_Q_SERVICE_LIST_ROOM, PT_Q_SERVICE_EL_SIZE);
  ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
  // The expected list is read from the database, so the answer must follow the order of
  // TariffItems() as well as its contents. Items of both number ranges, 16 and 1000, belong in it,
  // and names keep their leading mark such as !1.
  const auto items = db_->TariffItems();
  ASSERT_EQ(q.I32(PT_Q_SERVICE_LIST_COUNT), static_cast<int32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    RecordView el =
        q.Sub(PT_Q_SERVICE_LIST_ELEMENTS + i * PT_Q_SERVICE_EL_SIZE, PT_Q_SERVICE_EL_SIZE);
    EXPECT_EQ(el.U16(PT_Q_SERVICE_EL_NUMBER), items[i].number);
    EXPECT_EQ(U(el.Text(PT_Q_SERVICE_EL_CODE, PT_Q_SERVICE_EL_CODE_CHARS + 1)), items[i].code);
    EXPECT_EQ(U(el.Text(PT_Q_SERVICE_EL_NAME, PT_Q_SERVICE_EL_NAME_CHARS + 1)), items[i].name);
  }
}

TEST_F(QueryAnswererTest, PermittedDurationIsTheWholeMinutesTheMoneyPays) {
  struct Case {
    int64_t balance;
    std::string services;
    double time;
    int32_t seconds;
  };
  // The expected values divide first and multiply by 60 afterwards, so the integer division drops
  // the part of a minute. 100 roubles at 15 give 6 minutes, 360 seconds, and not 400; at the night
  // price they give 660. With the notice taken off first, 95 / 15 is again 6. Money for less than
  // a minute, or less than the services cost, gives 0.
  const Case cases[] = {
      {kMoscowBalance, "", kNoon, static_cast<int32_t>(kMoscowBalance / kDay * 60)},
      {kMoscowBalance, "", kLateEvening, static_cast<int32_t>(kMoscowBalance / kNight * 60)},
      {kMoscowBalance, W("УВЕД"), kNoon,
       static_cast<int32_t>((kMoscowBalance - kNotice) / kDay * 60)},
      {kDay - 1, "", kNoon, 0},
      {kNotice - 1, W("УВЕД"), kNoon, 0},
  };
  for (const Case& c : cases) {
    // Sets the balance outright, whatever the case before left, and without an account movement.
    // Point 1 is the one the order calls from.
    db_->Db()
        .Prepare("UPDATE calling_points SET balance = ?1 WHERE id = 1")
        .Bind(1, c.balance)
        .Run();
    QueryMessage m = OrderQuery(PT_QF_PERMITTED_DURATION, PT_SIZE_Q_PERMITTED_DURATION);
    RecordView q = m.Query();
    q.SetI32(PT_Q_PERMITTED_DURATION_TARIFF_KIND, 12);
    q.SetF64(PT_Q_PERMITTED_DURATION_TIME, c.time);
    q.SetText(PT_Q_PERMITTED_DURATION_SERVICES, 1024, c.services);
    q.SetText(PT_Q_PERMITTED_DURATION_TARIFF_NUMBER, 64, "78123123456");
    ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
    EXPECT_EQ(m.Status(), PT_QSTATUS_ANSWERED);
    EXPECT_EQ(q.I32(PT_Q_PERMITTED_DURATION_DURATION), c.seconds)
        << MoneyText(c.balance) << " " << c.time;
  }
}

TEST_F(QueryAnswererTest, TalkCostCountsStartedMinutesAndServices) {
  struct Case {
    int32_t duration;
    std::string number, services;
    double time;
    int32_t status;
    int64_t cost;
  };
  // A started minute counts whole: 60 seconds cost one minute, 61 two, and 125 three, at 9 roubles
  // each by night. No seconds or no number leaves just the services to pay, here 5 roubles, as НО
  // is free. A number without a price or an unknown service code refuses the query instead of
  // leaving that part out of the sum.
  const Case cases[] = {
      {60, "78123123456", "", kNoon, PT_QSTATUS_ANSWERED, kDay},
      {61, "78123123456", "", kNoon, PT_QSTATUS_ANSWERED, 2 * kDay},
      {125, "78123123456", "", kLateEvening, PT_QSTATUS_ANSWERED, 3 * kNight},
      {0, "78123123456", W("УВЕД,НО"), kNoon, PT_QSTATUS_ANSWERED, kNotice},
      {30, "", W("УВЕД"), kNoon, PT_QSTATUS_ANSWERED, kNotice},
      {30, "79991234567", "", kNoon, kStatusRefused, -10000},
      {30, "78123123456", W("НЕТАКОЙ"), kNoon, kStatusRefused, -10000},
  };
  for (const Case& c : cases) {
    QueryMessage m = OrderQuery(PT_QF_TALK_COST, PT_SIZE_Q_TALK_COST);
    RecordView q = m.Query();
    q.SetI32(PT_Q_TALK_COST_TARIFF_KIND, 12);
    q.SetText(PT_Q_TALK_COST_TARIFF_NUMBER, 64, c.number);
    q.SetText(PT_Q_TALK_COST_SERVICES, 1024, c.services);
    // Times, durations and costs are arrays inside the record, each found by an offset that the
    // query itself supplies. One time and one duration ask for a single cost.
    q.SetI32(PT_Q_TALK_COST_TIME_COUNT, 1);
    q.SetI32(PT_Q_TALK_COST_DURATION_COUNT, 1);
    q.SetI32(PT_Q_TALK_COST_TIMES_AT, PT_Q_TALK_COST_TIME);
    q.SetI32(PT_Q_TALK_COST_DURATIONS_AT, PT_Q_TALK_COST_DURATION);
    q.SetI32(PT_Q_TALK_COST_COSTS_AT, PT_Q_TALK_COST_COST);
    q.SetF64(PT_Q_TALK_COST_TIME, c.time);
    q.SetI32(PT_Q_TALK_COST_DURATION, c.duration);
    // A value that no calculation gives. The refused cases expect to find it again, which shows
    // that a refusal leaves the cost field as it was instead of writing a 0 that would read as
    // free.
    q.SetI64(PT_Q_TALK_COST_COST, -10000);
    ASSERT_TRUE(answerer_->AnswerQuery(m.data()));
    EXPECT_EQ(m.Status(), c.status) << c.duration << " " << c.number;
    EXPECT_EQ(q.I64(PT_Q_TALK_COST_COST), c.cost) << c.duration << " " << c.number;
  }
}

// The module asks the services' cost only to pay them for an order closed without a tariff
// service: the exchange charges each item once, whatever the list repeats, and names the order
// and the service with the movement.
TEST_F(QueryAnswererTest, ServicesCostChargesTheOrdersUnpaidItemsOnce) {
  // Checks inside use EXPECT because ASSERT returns without a value, which does not compile in a
  // lambda that returns the cost.
  auto ask = [&](const std::string& services) {
    QueryMessage m = OrderQuery(PT_QF_SERVICES_COST, PT_SIZE_Q_SERVICES_COST);
    RecordView q = m.Query();
    q.SetI32(PT_Q_SERVICES_COST_RECORD_NUMBER, orderId_);
    q.SetText(PT_Q_SERVICES_COST_SERVICES, 1024, W(services));
    q.SetI32(PT_Q_SERVICES_COST_FIRST_VALUE, -1);
    EXPECT_TRUE(answerer_->AnswerQuery(m.data()));
    EXPECT_EQ(m.Status(), PT_QSTATUS_ANSWERED);
    return q.I64(PT_Q_SERVICES_COST_COST);
  };
  // The list has a space after each comma, a free item, and УВЕД twice in different letter case.
  // It still comes to one notice, 5 roubles, which leaves 95 on the account.
  EXPECT_EQ(ask("НО, УВЕД, увед"), kNotice);
  EXPECT_EQ(db_->CallingPointById(1)->balance, kMoscowBalance - kNotice);
  // Asking again for a paid item is answered with cost 0, not refused, so the query can be
  // repeated without taking money twice.
  EXPECT_EQ(ask("УВЕД"), 0) << "paid already";
  EXPECT_EQ(db_->CallingPointById(1)->balance, kMoscowBalance - kNotice);
  // Exactly one row may be there after both queries: the free НО and the repeated УВЕД add none.
  // The amount is negative because money left the account.
  auto s = db_->Db().Prepare("SELECT order_id, amount, what FROM account_moves");
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(s.Int(0), orderId_);
  EXPECT_EQ(s.Int(1), -kNotice);
  // rfind with start 0 can match at the beginning of the text only, so this checks the prefix and
  // leaves the rest of the text open.
  EXPECT_EQ(s.Text(2).rfind("tariff service ", 0), 0u) << s.Text(2);
  EXPECT_FALSE(s.Step()) << "one movement";
}

// A whole tariff service: opened, started, updated and closed; the account pays the cost.
TEST_F(QueryAnswererTest, ServiceChargesTheCallingPointWhenClosed) {
  QueryMessage open = OrderQuery(PT_QF_OPEN_SERVICE, PT_SIZE_Q_OPEN_SERVICE);
  open.Query().SetI32(PT_Q_OPEN_SERVICE_TARIFF_KIND, 12);
  open.Query().SetF64(PT_Q_OPEN_SERVICE_TIME, kNoon);
  open.Query().SetText(PT_Q_OPEN_SERVICE_TARIFF_NUMBER, 64, "78123123456");
  open.Query().SetText(PT_Q_OPEN_SERVICE_SERVICES, 1024, W("УВЕД"));
  open.Query().SetText(PT_Q_OPEN_SERVICE_CALLED_NUMBER, 64, "3123456");
  ASSERT_TRUE(answerer_->AnswerQuery(open.data()));
  ASSERT_EQ(open.Status(), PT_QSTATUS_ANSWERED);
  // The id given on opening ties the next three messages to this service. The seconds permitted
  // take the notice off first: 95 roubles pay 6 minutes, 360 seconds.
  const int32_t id = open.Query().I32(PT_Q_OPEN_SERVICE_SERVICE_ID);
  EXPECT_EQ(open.Query().I32(PT_Q_OPEN_SERVICE_PERMITTED),
            static_cast<int32_t>((kMoscowBalance - kNotice) / kDay * 60));

  QueryMessage start = OrderQuery(PT_QF_START_SERVICE, PT_SIZE_Q_START_SERVICE);
  start.Query().SetI32(PT_Q_START_SERVICE_SERVICE_ID, id);
  start.Query().SetF64(PT_Q_START_SERVICE_START_TIME, kNoon);
  start.Query().SetF64(PT_Q_START_SERVICE_TIME, kNoon);
  start.Query().SetText(PT_Q_START_SERVICE_TARIFF_NUMBER, 64, "78123123456");
  start.Query().SetText(PT_Q_START_SERVICE_SERVICES, 1024, W("УВЕД"));
  ASSERT_TRUE(answerer_->AnswerQuery(start.data()));
  ASSERT_EQ(start.Status(), PT_QSTATUS_ANSWERED);

  // 130 seconds are 2 minutes 10, so 3 started minutes are charged: 45 roubles and 5 for the
  // notice make 50. The permitted time goes down by the exact seconds talked, 360 - 130 = 230, not
  // by whole minutes.
  const int32_t talked = 130;
  QueryMessage update = OrderQuery(PT_QF_UPDATE_SERVICE, PT_SIZE_Q_UPDATE_SERVICE);
  update.Query().SetI32(PT_Q_UPDATE_SERVICE_SERVICE_ID, id);
  update.Query().SetI32(PT_Q_UPDATE_SERVICE_DURATION, talked);
  update.Query().SetF64(PT_Q_UPDATE_SERVICE_TIME, kNoon);
  update.Query().SetText(PT_Q_UPDATE_SERVICE_SERVICES, 1024, W("УВЕД"));
  ASSERT_TRUE(answerer_->AnswerQuery(update.data()));
  ASSERT_EQ(update.Status(), PT_QSTATUS_ANSWERED);
  const int64_t cost = 3 * kDay + kNotice;
  EXPECT_EQ(update.Query().I64(PT_Q_UPDATE_SERVICE_COST), cost);
  EXPECT_EQ(update.Query().I32(PT_Q_UPDATE_SERVICE_PERMITTED),
            static_cast<int32_t>((kMoscowBalance - kNotice) / kDay * 60) - talked);

  QueryMessage finish = OrderQuery(PT_QF_FINISH_SERVICE, PT_SIZE_Q_FINISH_SERVICE);
  finish.Query().SetI32(PT_Q_FINISH_SERVICE_SERVICE_ID, id);
  finish.Query().SetI32(PT_Q_FINISH_SERVICE_DURATION, talked);
  finish.Query().SetI32(PT_Q_FINISH_SERVICE_CLOSE_CODE, 8);
  finish.Query().SetText(PT_Q_FINISH_SERVICE_SERVICES, 1024, W("УВЕД"));
  ASSERT_TRUE(answerer_->AnswerQuery(finish.data()));
  ASSERT_EQ(finish.Status(), PT_QSTATUS_ANSWERED);
  EXPECT_EQ(finish.Query().I64(PT_Q_FINISH_SERVICE_COST), cost);
  // The update reported the same cost as the close, yet the account has paid it once: 100 - 50
  // leaves 50. Only the balance shows this, since both messages return the full cost.
  EXPECT_EQ(db_->CallingPointById(1)->balance, kMoscowBalance - cost);

  // A closed service cannot be closed again.
  ASSERT_TRUE(answerer_->AnswerQuery(finish.data()));
  // The same message is sent a second time. The result names the closed service as the reason, and
  // the balance must stay at 50.
  EXPECT_EQ(finish.Status(), kStatusRefused);
  EXPECT_EQ(finish.Result(), kTariffServiceClosed);
  EXPECT_EQ(db_->CallingPointById(1)->balance, kMoscowBalance - cost);
}

// An order's talk is one and its items a set: a second service of the order charges only the
// seconds beyond those charged, a close that would charge the talk again is refused, and a
// service the order left open is closed without a charge when the order opens a new one.
TEST_F(QueryAnswererTest, AnOrdersTalkAndItemsAreChargedOnceWhateverItsServices) {
  // Opens another service for the same order, with the same number and the same notice, and
  // returns its id. Nothing here closes the order's previous service, which the last part of the
  // test relies on.
  auto open = [&] {
    QueryMessage m = OrderQuery(PT_QF_OPEN_SERVICE, PT_SIZE_Q_OPEN_SERVICE);
    m.Query().SetF64(PT_Q_OPEN_SERVICE_TIME, kNoon);
    m.Query().SetText(PT_Q_OPEN_SERVICE_TARIFF_NUMBER, 64, "78123123456");
    m.Query().SetText(PT_Q_OPEN_SERVICE_SERVICES, 1024, W("УВЕД"));
    EXPECT_TRUE(answerer_->AnswerQuery(m.data()));
    EXPECT_EQ(m.Status(), PT_QSTATUS_ANSWERED);
    return m.Query().I32(PT_Q_OPEN_SERVICE_SERVICE_ID);
  };
  // What a close left in its message. The helper returns refusals too, so it checks only that the
  // message was handled and leaves the status to the caller.
  struct Closed {
    int32_t status, result;
    int64_t cost;
  };
  auto finish = [&](int32_t id, int32_t seconds, const std::string& services) {
    QueryMessage m = OrderQuery(PT_QF_FINISH_SERVICE, PT_SIZE_Q_FINISH_SERVICE);
    m.Query().SetI32(PT_Q_FINISH_SERVICE_SERVICE_ID, id);
    m.Query().SetI32(PT_Q_FINISH_SERVICE_DURATION, seconds);
    m.Query().SetText(PT_Q_FINISH_SERVICE_SERVICES, 1024, W(services));
    EXPECT_TRUE(answerer_->AnswerQuery(m.data()));
    return Closed{m.Status(), m.Result(), m.Query().I64(PT_Q_FINISH_SERVICE_COST)};
  };
  // 130 seconds are 3 started minutes, 45 roubles, and the repeated УВЕД adds its 5 once: 50 in
  // all, with 50 left on the account.
  const Closed first = finish(open(), 130, "УВЕД,УВЕД");
  EXPECT_EQ(first.status, PT_QSTATUS_ANSWERED);
  EXPECT_EQ(first.cost, 3 * kDay + kNotice) << "the notice once";
  // The same talk closed again by a second service (a blank that did not know it was paid).
  const Closed again = finish(open(), 130, "УВЕД");
  EXPECT_EQ(again.status, kStatusRefused);
  EXPECT_EQ(again.result, kTariffTalkCharged);
  EXPECT_EQ(db_->CallingPointById(1)->balance, kMoscowBalance - first.cost);
  // The talk went on after party B was connected again: only the new minute is charged.
  const Closed longer = finish(open(), 190, "УВЕД");
  EXPECT_EQ(longer.status, PT_QSTATUS_ANSWERED);
  EXPECT_EQ(longer.cost, kDay);
  EXPECT_EQ(db_->CallingPointById(1)->balance, kMoscowBalance - first.cost - kDay);
  // A service left open is closed, without a charge, when the order opens the next one.
  const int32_t left = open();
  const int32_t next = open();
  EXPECT_EQ(db_->TariffService(left)->state, 4);
  EXPECT_EQ(db_->TariffService(left)->cost, 0);
  EXPECT_EQ(db_->TariffService(next)->state, 1);
  EXPECT_EQ(db_->CallingPointById(1)->balance, kMoscowBalance - first.cost - kDay);
}

// Opening goes through even when the account is one unit short of the notice, and the negative
// seconds tell the caller that the services are not covered. The permitted duration query gives 0
// for the same balance, so the two must not be merged. Only the sign is checked, not the amount.
TEST_F(QueryAnswererTest, ServiceOpensWithNegativeSecondsWhenTheMoneyDoesNotCoverTheServices) {
  db_->Db()
      .Prepare("UPDATE calling_points SET balance = ?1 WHERE id = 1")
      .Bind(1, kNotice - 1)
      .Run();
  QueryMessage open = OrderQuery(PT_QF_OPEN_SERVICE, PT_SIZE_Q_OPEN_SERVICE);
  open.Query().SetF64(PT_Q_OPEN_SERVICE_TIME, kNoon);
  open.Query().SetText(PT_Q_OPEN_SERVICE_TARIFF_NUMBER, 64, "78123123456");
  open.Query().SetText(PT_Q_OPEN_SERVICE_SERVICES, 1024, W("УВЕД"));
  ASSERT_TRUE(answerer_->AnswerQuery(open.data()));
  EXPECT_EQ(open.Status(), PT_QSTATUS_ANSWERED);
  EXPECT_LT(open.Query().I32(PT_Q_OPEN_SERVICE_PERMITTED), 0);
}

// ---- Records that do not hold together ----

TEST_F(QueryAnswererTest, ShortOrBrokenRecordsAreNotAnsweredAsIfWhole) {
  // A query record shorter than its function's layout.
  QueryMessage shortQuery(PT_QF_TALK_COST, 600, orderId_, 0);
  // True means that the message was handled, not that the query succeeded: the failure is in the
  // status and the result. False is kept for messages whose size cannot be relied on, where there
  // is no record to answer into.
  ASSERT_TRUE(answerer_->AnswerQuery(shortQuery.data()));
  EXPECT_EQ(shortQuery.Status(), PT_QSTATUS_NO_RECORD);
  EXPECT_EQ(shortQuery.Result(), 7);
  // An unknown function.
  QueryMessage unknown(999, 100, orderId_, 0);
  ASSERT_TRUE(answerer_->AnswerQuery(unknown.data()));
  EXPECT_EQ(unknown.Status(), kStatusUnknownFunction);
  // A QSize that runs past the message, and one below the header: not answered at all.
  QueryMessage past(PT_QF_OPEN_SESSION, PT_SIZE_Q_OPEN_SESSION, orderId_, 0);
  // Two bytes more than the message holds. The size must be checked before anything is written, or
  // the answer itself could land past the end.
  past.Message().SetI32(PT_R_QUERY_QSIZE, PT_SIZE_Q_OPEN_SESSION + 2);
  EXPECT_FALSE(answerer_->AnswerQuery(past.data()));
  EXPECT_EQ(past.Status(), 3);
  QueryMessage tiny(PT_QF_OPEN_SESSION, PT_SIZE_Q_OPEN_SESSION, orderId_, 0);
  tiny.Message().SetI32(PT_R_QUERY_QSIZE, 40);
  EXPECT_FALSE(answerer_->AnswerQuery(tiny.data()));
  EXPECT_FALSE(answerer_->AnswerQuery(nullptr));
  // Answer-array offsets that point outside the record write nothing outside it.
  QueryMessage outside(PT_QF_TALK_COST, PT_SIZE_Q_TALK_COST, orderId_, 0);
  outside.Query().SetI32(PT_Q_TALK_COST_TIME_COUNT, 1);
  outside.Query().SetI32(PT_Q_TALK_COST_DURATION_COUNT, 1);
  outside.Query().SetI32(PT_Q_TALK_COST_TIMES_AT, PT_Q_TALK_COST_TIME);
  outside.Query().SetI32(PT_Q_TALK_COST_DURATIONS_AT, PT_Q_TALK_COST_DURATION);
  // A cost takes 8 bytes, so an offset 4 bytes before the end lets it start inside the record and
  // finish outside. Checking just the start of the array would miss this; the other two offsets
  // are valid, so nothing else causes the refusal.
  outside.Query().SetI32(PT_Q_TALK_COST_COSTS_AT, PT_SIZE_Q_TALK_COST - 4);
  ASSERT_TRUE(answerer_->AnswerQuery(outside.data()));
  EXPECT_EQ(outside.Status(), PT_QSTATUS_NO_RECORD);
}

TEST_F(QueryAnswererTest, TariffErrorTextsComeFromTheDatabase) {
  db_->SetTariffErrorText(0, kTariffNoPrice, "Нет тарифа");
  struct Case {
    int32_t index, code;
    bool answered;
    std::string text;
  };
  // Database index 3 has no text of its own and falls back to the one stored under index 0. Code
  // 77 has none anywhere and gets a general text with its number. Code 0 is no error: the call
  // returns false and the text stays empty.
  const Case cases[] = {
      {0, kTariffNoPrice, true, "Нет тарифа"},
      {3, kTariffNoPrice, true, "Нет тарифа"},
      {0, 77, true, "Ошибка тарификации 77"},
      {0, 0, false, ""},
  };
  for (const Case& c : cases) {
    // This request is not a query message, so it is built by hand: a zeroed buffer whose first
    // four bytes hold its own size.
    std::vector<uint8_t> record(PT_SIZE_REQ_TARIFF_ERROR_TEXT, 0);
    RecordView r(record.data(), record.size());
    r.SetI32(0, PT_SIZE_REQ_TARIFF_ERROR_TEXT);
    r.SetI32(PT_R_TARIFF_ERROR_DB_INDEX, c.index);
    r.SetI32(PT_R_TARIFF_ERROR_CODE, c.code);
    EXPECT_EQ(answerer_->AnswerTariffErrorText(record.data()), c.answered) << c.code;
    EXPECT_EQ(U(r.Text(PT_R_TARIFF_ERROR_TEXT, PT_R_TARIFF_ERROR_TEXT_CHARS + 1)), c.text);
  }
}

}  // namespace
}  // namespace pt::host
