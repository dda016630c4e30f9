// pt-host snapshot: the module's form for an order of a database, drawn without a display into a
// PNG of the form's size; each page its own picture; an order the database lacks is named.
#include <cstdint>
#include <map>
#include <utility>

#include "host_process.h"
#include "scenario_fixture.h"

namespace pt::host {
namespace {

// The width and height an IHDR chunk gives, or {0, 0} when the bytes are no PNG picture.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (png.size() < 24 || png.compare(0, 8, kSignature, 8) != 0 || png.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(png[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

class Snapshot : public ScenarioTest {};

TEST_F(Snapshot, EveryPageOfAnOrdersFormComesOutAsAPictureOfTheFormsSize) {
  Run(R"([
    {"do": "session", "operator": 17},
    {"do": "create", "order": "order"},
    {"do": "fill", "order": "order", "code": "495", "oper": "12", "norder": "345",
     "surname": "ИВАНОВ ИВАН", "zakdur": "180", "category": "0"},
    {"do": "call", "call": "A", "party": "A", "ani": "4957654321", "channel": 5, "state": 2},
    {"do": "attach", "order": "order", "call": "A"},
    {"do": "connect", "order": "order", "channel": 7},
    {"do": "talk", "order": "order", "seconds": 20},
    {"do": "end", "order": "order"},
    {"do": "save", "order": "order"}])");
  const std::string number = std::to_string(Row("order").orderNumber);
  const std::string db = (dir_ / "exchange.db").string();
  std::map<std::string, std::string> pictures;
  for (const char* page : {"main", "extra", "history"}) {
    const std::string out = (dir_ / (std::string(page) + ".png")).string();
    const HostProcess p =
        RunHost({"snapshot", out, "--db", db, "--order", number, "--page", page}, dir_, page);
    ASSERT_EQ(p.exitCode, 0) << page << ": " << p.Err();
    EXPECT_EQ(p.Err(), "") << "the platform's notes stay off the user's screen";
    pictures[page] = HostProcess::Read(out);
    // The incoming order's form is 444 by 369 (its client area at 96 dots per inch).
    EXPECT_EQ(PngSize(pictures[page]), std::make_pair(444u, 369u)) << page;
  }
  EXPECT_NE(pictures["main"], pictures["extra"]);
  EXPECT_NE(pictures["main"], pictures["history"]);
  EXPECT_NE(pictures["extra"], pictures["history"]);
}

// A picture only reads: the database file is the same byte for byte afterwards, for an order
// in work (its tariff session open) and for an archived one.
TEST_F(Snapshot, TakingAPictureLeavesTheDatabaseAsItWas) {
  Run(R"([
    {"do": "session", "operator": 17},
    {"do": "create", "order": "open"},
    {"do": "fill", "order": "open", "code": "495", "surname": "ИВАНОВ", "zakdur": "180"},
    {"do": "save", "order": "open"},
    {"do": "create", "order": "done"},
    {"do": "fill", "order": "done", "code": "495", "surname": "ПЕТРОВ", "zakdur": "180"},
    {"do": "call", "call": "A", "party": "A", "ani": "4957654321", "channel": 5, "state": 2},
    {"do": "attach", "order": "done", "call": "A"},
    {"do": "connect", "order": "done", "channel": 7},
    {"do": "talk", "order": "done", "seconds": 20},
    {"do": "end", "order": "done"},
    {"do": "archive", "order": "done"},
    {"do": "save", "order": "done"}])");
  const std::vector<std::string> numbers = {std::to_string(Row("open").orderNumber),
                                            std::to_string(Row("done").orderNumber)};
  // The workstation lets the database go: what is written is in the file itself.
  runner_.reset();
  ws_.reset();
  db_.reset();
  const std::string db = (dir_ / "exchange.db").string();
  const std::string before = HostProcess::Read(db);
  ASSERT_FALSE(before.empty());
  for (const std::string& number : numbers) {
    for (const char* page : {"main", "history"}) {
      const std::string out = (dir_ / (number + page + ".png")).string();
      const HostProcess p = RunHost(
          {"snapshot", out, "--db", db, "--order", number, "--page", page}, dir_, number + page);
      ASSERT_EQ(p.exitCode, 0) << p.Err();
      EXPECT_TRUE(HostProcess::Read(db) == before) << "order " << number << ", page " << page;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(db + "-journal"));
}

TEST_F(Snapshot, AnOrderTheDatabaseLacksOrAnUnknownPageIsRefused) {
  const std::string db = (dir_ / "exchange.db").string();
  const std::string out = (dir_ / "none.png").string();
  const HostProcess missing =
      RunHost({"snapshot", out, "--db", db, "--order", "999999"}, dir_, "a");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.Err().find("no order number 999999"), std::string::npos) << missing.Err();
  const HostProcess page =
      RunHost({"snapshot", out, "--db", db, "--order", "1", "--page", "back"}, dir_, "b");
  EXPECT_EQ(page.exitCode, 2);
  EXPECT_NE(page.Err().find("--page"), std::string::npos) << page.Err();
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Without a display the operator's window is only drawn into a picture; asked to open, it says it
// needs one.
TEST_F(Snapshot, TheOperatorWindowWithoutADisplayIsDrawnIntoAPicture) {
  Run(R"([{"do": "session"}, {"do": "create", "order": "order"}, {"do": "save", "order": "order"}])");
  const std::string db = (dir_ / "exchange.db").string();
  const std::string out = (dir_ / "operator.png").string();
  std::map<std::string, std::string> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* v = std::getenv(name)) saved[name] = v;
    unsetenv(name);
  }
  const HostProcess window = RunHost({"operator", "--db", db}, dir_, "window");
  const HostProcess picture = RunHost({"operator", "--db", db, "--picture", out}, dir_, "picture");
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(window.exitCode, 1);
  EXPECT_NE(window.Err().find("needs a display"), std::string::npos) << window.Err();
  ASSERT_EQ(picture.exitCode, 0) << picture.Err();
  const auto [width, height] = PngSize(HostProcess::Read(out));
  EXPECT_GT(width, 444u) << "wider than the module's form";
  EXPECT_GT(height, 0u);
}

}  // namespace
}  // namespace pt::host
