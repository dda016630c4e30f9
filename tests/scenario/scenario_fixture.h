// A workstation with the sample exchange in a folder of its own for each scenario test: the
// module's log and the database live there and are removed afterwards. Prices do not depend on
// the time of day here, so that sums do not depend on when the tests run. The database is a file,
// or a database on the tests' PostgreSQL server with PT_TEST_ENGINE=postgres.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "exchange/exchange_db.h"
#include "exchange/money_text.h"
#include "exchange/workstation.h"
#include "fixtures/test_database.h"
#include "link/code_names.h"
#include "scenario/scenario_runner.h"
#include "support/cp1251.h"
#include "support/name_value_list.h"

namespace pt::host {

class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pt_scenario_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    narration_.str("");
    narration_.clear();
    setenv("PT_HOST_EXE", (dir_ / "pt-host").c_str(), 1);
    PT_SKIP_WITHOUT_SERVER(TestDatabase::FromEnvironment());
    database_.emplace(TestDatabase::FromEnvironment(), dir_, "exchange.db");
    db_.emplace(ExchangeDb::Create(database_->Location()));
    db_->CreateSample();
    db_->Db().Exec("UPDATE prices SET night_price = day_price");
    ws_.emplace(*db_, ModuleLibrary::DefaultModulePath());
    runner_.emplace(*ws_, narration_, true);
    ASSERT_TRUE(ws_->Start().ok);
  }
  void TearDown() override {
    runner_.reset();
    ws_.reset();
    db_.reset();
    database_.reset();
    unsetenv("PT_HOST_EXE");
    std::filesystem::remove_all(dir_);
  }

  // Runs the steps; a step that cannot be carried out, a failed check or anything the steps did
  // not expect (a refusal, a message to the operator) fails the test with the narration.
  void Run(const std::string& stepsJson) {
    const auto scenario = nlohmann::json::parse("{\"steps\": " + stepsJson + "}");
    const RunSummary summary = runner_->Run(scenario, "scenario");
    EXPECT_FALSE(summary.broken) << summary.error << "\n" << narration_.str();
    EXPECT_EQ(summary.failedChecks, 0) << summary.error << "\n" << narration_.str();
    for (const std::string& p : summary.problems) ADD_FAILURE() << "unexpected: " << p;
  }

  OrderRow Row(const std::string& order) {
    const OrderModel* o = ws_->Order(runner_->OrderNamed(order));
    if (o == nullptr) return {};
    return db_->OrderById(o->id).value_or(OrderRow{});
  }
  int64_t Balance(int32_t point) { return db_->CallingPointById(point)->balance; }
  // The price of one minute from a calling point to a city number, from the tariff tables.
  int64_t PerMinute(int32_t point, const std::string& phone) {
    auto rule = db_->TranslationFor(point, phone);
    const std::string tariff = rule->tariff + phone.substr(rule->prefix.size());
    return db_->PriceFor(point, tariff)->dayPerMinute;
  }
  // Money as the saved state writes it: whole units with five decimals.
  static std::string StateMoney(int64_t amount) {
    char text[40];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(amount) / 10000.0);
    return text;
  }

  std::filesystem::path dir_;
  std::ostringstream narration_;
  std::optional<TestDatabase> database_;
  std::optional<ExchangeDb> db_;
  std::optional<Workstation> ws_;
  std::optional<ScenarioRunner> runner_;
};

// The order most scenarios start from: operator 17, an order from Moscow (calling point 1) to
// Ivanov Ivan (3123456), party A attached, shown in the form; `fields` adds fill fields.
inline std::string OrderFromMoscow(const std::string& fields) {
  return R"([
    {"do": "session", "operator": 17},
    {"do": "create", "order": "o"},
    {"do": "show", "order": "o"},
    {"do": "fill", "order": "o", "code": "495", "oper": "12", "norder": "345",
     "surname": "ИВАНОВ ИВАН")" +
         (fields.empty() ? std::string() : ", " + fields) + R"(},
    {"do": "show", "order": "o"},
    {"do": "call", "call": "A", "party": "A", "ani": "4957654321", "channel": 5, "state": 2},
    {"do": "attach", "order": "o", "call": "A"}
  ])";
}

// Two step lists joined into one.
inline std::string Then(const std::string& first, const std::string& second) {
  return first.substr(0, first.rfind(']')) + ", " + second.substr(second.find('[') + 1);
}

constexpr int32_t kMoscow = 1;
constexpr const char* kIvanovPhone = "3123456";

}  // namespace pt::host
