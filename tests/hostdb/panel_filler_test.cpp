// The host's information panel: display formats of values, filling placeholders of any letter
// case, a calling point's account from the exchange database, and a module template filled for a
// browser.
#include "exchange/panel_filler.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/panel_command.h"
#include "db_fixture.h"
#include "exchange/account_panel.h"
#include "link/harness.h"
#include "support/cp1251.h"
#include "support/date_time.h"

namespace pt::host {
namespace {

// A point in time at a whole minute, with seconds and milliseconds zero, so the shown texts
// involve no rounding of seconds.
double At(int year, int month, int day, int hour, int minute) {
  double t = 0;
  EXPECT_TRUE(TryEncodeDateTime({year, month, day, hour, minute, 0, 0}, t));
  return t;
}

// Literals in this source are UTF-8, while the panel code takes and returns Windows-1251. Texts
// with letters beyond ASCII go through here before they are compared.
std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

// The kind of value and the form of the format together decide the result; a format that does not
// suit the value falls back to the value's own form.
TEST(PanelFiller, ValuesInEachDisplayFormat) {
  const PanelValue march5 = PanelValue::DateTime(At(2024, 3, 5, 14, 7));
  struct Case {
    PanelValue value;
    std::string format;
    std::string shown;
  };
  // Money counts ten-thousandths: 5000000 is 500.00, and -1250 is -0.125, shown as -0.13 since
  // halves go away from zero. The zeros after the dot set the decimals, so 12345 is 1.2345 and
  // shows as 1.235 under "0.000". A result that rounds to zero loses its sign, as -4 does. Text
  // that reads as a number is formatted as one; other text passes unchanged. An empty value shows
  // nothing under any of the formats tried here.
  const Case cases[] = {
      // The value's own form.
      {PanelValue::Text(W("Активен")), "", W("Активен")},
      {PanelValue::Number(-42), "", "-42"},
      {PanelValue::Money(5000000), "", "500.00"},
      {PanelValue::Money(-1250), "", "-0.13"},
      {march5, "", "05.03.2024 14:07"},
      // A number with three decimals, halves away from zero.
      {PanelValue::Money(5000000), "0.000", "500.000"},
      {PanelValue::Money(12345), "0.000", "1.235"},
      {PanelValue::Money(-12345), "0.000", "-1.235"},
      {PanelValue::Money(-4), "0.000", "0.000"},
      {PanelValue::Money(125000), "0", "13"},
      {PanelValue::Money(12345), "0.000000", "1.234500"},
      {PanelValue::Number(7), "0.000", "7.000"},
      {PanelValue::Text("12.5"), "0.000", "12.500"},
      {PanelValue::Text(W("нет")), "0.000", W("нет")},
      // A formatted text.
      {PanelValue::Text(W("руб.")), "%0:s", W("руб.")},
      {PanelValue::Text("USD"), "(%0:s)", "(USD)"},
      {PanelValue::Text("USD"), "%s!", "USD!"},
      {PanelValue::Money(5000000), "%0:s", "500.00"},
      {PanelValue::Text("USD"), "%d", "USD"},
      {PanelValue::Text("USD"), "[%5s][%0:-5s]", "[  USD][USD  ]"},
      {PanelValue::Text("USD"), "%.2s, 100%%", "US, 100%"},
      {PanelValue::Text("USD"), "%0:s/%0:s", "USD/USD"},
      // Formats that ask for more than the one text give the value's own form.
      {PanelValue::Text("USD"), "%s %s", "USD"},
      {PanelValue::Text("USD"), "%1:s", "USD"},
      {PanelValue::Text("USD"), "%*s", "USD"},
      {PanelValue::Text("USD"), "(%", "USD"},
      // A date and time.
      {march5, W("DD.MM.YY в HH:NN"), W("05.03.24 в 14:07")},
      {march5, "%0:s", "05.03.2024 14:07"},
      {PanelValue::Text("x"), W("DD.MM.YY в HH:NN"), "x"},
      // No value.
      {PanelValue{}, "", ""},
      {PanelValue{}, "0.000", ""},
      {PanelValue{}, W("DD.MM.YY в HH:NN"), ""},
  };
  for (const Case& c : cases) {
    // The format is turned back to UTF-8 for the message only; the comparison itself is on
    // Windows-1251 bytes.
    EXPECT_EQ(FormatPanelValue(c.value, c.format), c.shown) << Cp1251ToUtf8(c.format);
  }
}

TEST(PanelFiller, PlaceholdersOfAnyLetterCaseAreFilled) {
  // Names are stored here in mixed and upper case, and the documents below spell them differently,
  // so the lookup has to ignore letter case on both sides.
  PanelValues values;
  values.Set("Account_Status", PanelValue::Text(W("Активен")));
  values.Set("Account_Summ", PanelValue::Money(5000000));
  values.Set("Account_Currency", PanelValue::Text(W("руб.")));
  values.Set("LASTSERV_TIME", PanelValue::DateTime(At(2024, 3, 5, 14, 7)));
  values.Set("ORG_NAME", PanelValue::Text("A&B <\"C\">"));
  values.Set("GTS_City", PanelValue::Text(W("Тверь")));
  // Known but empty: its placeholder disappears, unlike that of an unknown name, which stays in
  // the document.
  values.Set("GTS_Flat", PanelValue{});
  struct Case {
    std::string document;
    std::string filled;
  };
  // A name ends at the first character that cannot belong to it, such as "," or "<", and a bracket
  // directly after it holds the format. In "%Account_Summ[0.000](" the amount becomes 500.000 and
  // the parenthesis stays as text. Values are escaped for HTML, so a name with quotes or angle
  // brackets cannot break the markup. A doubled percent comes out as one and the word after it is
  // not filled.
  const Case cases[] = {
      {"<b>%Account_Status[]</b><br>", W("<b>Активен</b><br>")},
      {"%ACCOUNT_STATUS|%account_status|%Account_Status", W("Активен|Активен|Активен")},
      {W("На счете:%Account_Summ[0.000](%Account_Currency[%0:s])"), W("На счете:500.000(руб.)")},
      {"%Account_Summ[](%Account_Currency[])", W("500.00(руб.)")},
      {W("Последний разговор: %LastServ_Time[DD.MM.YY в HH:NN]"),
       W("Последний разговор: 05.03.24 в 14:07")},
      {"%LASTSERV_TIME", "05.03.2024 14:07"},
      {W("%GTS_City, кв.%GTS_Flat<br>"), W("Тверь, кв.<br>")},
      {"%ORG_NAME", "A&amp;B &lt;&quot;C&quot;&gt;"},
      // Left as written: names the host does not know, a doubled percent, a lone percent.
      {"%Unknown_Name[0.000] %Other", "%Unknown_Name[0.000] %Other"},
      {W("Владелец:%%ACCOUNT_ORGNAME"), W("Владелец:%ACCOUNT_ORGNAME")},
      {"100% of 5%", "100% of 5%"},
      // A bracket never closed is text after the placeholder.
      {"%Account_Summ[0.000", "500.00[0.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillPanel(c.document, values), c.filled) << Cp1251ToUtf8(c.document);
  }
}

// Text and declaration have to change together: UTF-8 bytes under a Windows-1251 charset would
// show as wrong letters. The charset word is found here although it is written with a capital C.
TEST(PanelFiller, BrowserCopyIsUtf8AndSaysSo) {
  const std::string document =
      W("<meta http-equiv=\"Content-Type\" content=\"text/html; Charset=Windows-1251\">\n"
        "<p>Счет №:5</p>\n");
  EXPECT_EQ(PanelForBrowser(document),
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<p>Счет №:5</p>\n");
}

class AccountPanelTest : public DbTest {
 protected:
  // The values of a point as the panel shows them in their own form, UTF-8.
  static std::string Shown(const PanelValues& values, std::string_view name) {
    // "<unknown>" keeps a name that is missing from the values apart from one that is present but
    // empty, which shows as "".
    const PanelValue* v = values.Find(name);
    return v == nullptr ? "<unknown>" : Cp1251ToUtf8(FormatPanelValue(*v, ""));
  }
};

// The last service of a point is the one in state 4 with the latest closing time, whatever the
// order in which services were added.
TEST_F(AccountPanelTest, SampleAccountsWithTheirOwnersAndLastService) {
  auto db = ExchangeDb::Create(PathOf("x.db"));
  db.CreateSample();
  TariffServiceRow older, last;
  older.callingPoint = last.callingPoint = 1;
  older.state = last.state = 4;
  older.tariffNumber = "74951234567";
  last.tariffNumber = "78123123456";
  older.closedAt = At(2024, 3, 4, 10, 0);
  last.closedAt = At(2024, 3, 5, 14, 7);
  older.cost = 10000;
  last.cost = 450000;
  // The later service is added first, so choosing by insertion order would give the older one and
  // fail the checks of time and cost.
  db.AddTariffService(last);
  db.AddTariffService(older);
  TariffServiceRow open = last;
  // This one has the latest time of all but state 2. If the state were ignored, LastServ_Time
  // would read 06.03.2024 09:00.
  open.state = 2;
  open.closedAt = At(2024, 3, 6, 9, 0);
  db.AddTariffService(open);

  const auto moscow = AccountPanelValues(db, 1);
  // Fatal, because the values are dereferenced below.
  ASSERT_TRUE(moscow);
  // Several names carry the same fact, such as the two for the account number and the two for the
  // owner's organisation. The cost of 450000 ten-thousandths reads 45.00, where the older service
  // would give 1.00.
  const std::pair<std::string, std::string> expected[] = {
      {"ACCOUNT_STATUS", "Счет действует"},
      {"Account_Summ", "500.00"},
      {"Account_ID", "1"},
      {"account", "1"},
      {"Account_Currency", "руб."},
      {"ORG_NAME", "ОАО «Московская междугородная станция»"},
      {"ACCOUNT_ORGNAME", "ОАО «Московская междугородная станция»"},
      {"Account_FIO", "ПЕТРОВА ОЛЬГА НИКОЛАЕВНА"},
      {"GTS_Flat", "12"},
      {"LastServ_Time", "05.03.2024 14:07"},
      {"LastServ_Type", "МОСКВА - САНКТ-ПЕТЕРБУРГ"},
      {"LastServ_Pay", "45.00"},
      {"LastServ_Curr", "руб."},
  };
  for (const auto& [name, shown] : expected) EXPECT_EQ(Shown(*moscow, name), shown) << name;

  // Services belong to one point: those added for point 1 must not appear here, so time and
  // currency are known names with empty values.
  const auto torzhok = AccountPanelValues(db, 3);
  ASSERT_TRUE(torzhok);
  EXPECT_EQ(Shown(*torzhok, "Account_Status"), "Счет заблокирован");
  EXPECT_EQ(Shown(*torzhok, "LastServ_Time"), "") << "no service of its own yet";
  EXPECT_EQ(Shown(*torzhok, "LastServ_Curr"), "");
  // A point that does not exist gives no values at all, not a set of empty ones.
  EXPECT_FALSE(AccountPanelValues(db, 99));
}

TEST_F(AccountPanelTest, WithoutDetailsTheOwnerIsThePoint) {
  auto db = ExchangeDb::Create(PathOf("x.db"));
  // Added on its own, with no owner details. The point's name then stands in for both the
  // organisation and the person, while the address stays known but empty.
  db.AddCallingPoint({7, "4852", "ЯРОСЛАВЛЬ", "4852", 0});
  const auto values = AccountPanelValues(db, 7);
  ASSERT_TRUE(values);
  EXPECT_EQ(Shown(*values, "Account_Status"), "Нет средств на счете");
  EXPECT_EQ(Shown(*values, "ORG_NAME"), "ЯРОСЛАВЛЬ");
  EXPECT_EQ(Shown(*values, "Account_FIO"), "ЯРОСЛАВЛЬ");
  EXPECT_EQ(Shown(*values, "ORG_ADDRESS"), "");
  EXPECT_EQ(Shown(*values, "Account_Currency"), "руб.");
}

TEST_F(AccountPanelTest, ModuleTemplateFilledForABrowser) {
  const std::string path = PathOf("x.db");
  // The database object is a temporary that is destroyed at the end of this statement; ShowPanel
  // then works from the path alone.
  ExchangeDb::Create(path).CreateSample();
  std::ostringstream out, err;
  const int status =
      ShowPanel({"pt_ticket_nfo", 800, 2, path, ModuleLibrary::DefaultModulePath()}, out, err);
  // Stops here on failure and prints the command's own error text, as the searches below would say
  // nothing useful about an empty page.
  ASSERT_EQ(status, 0) << err.str();
  const std::string html = out.str();
  EXPECT_NE(html.find("charset=utf-8"), std::string::npos);
  EXPECT_NE(html.find("font-size: 13px"), std::string::npos);
  EXPECT_NE(html.find("<b>Счет действует</b> Тип:Авансовый  На счете:3.00(руб.)<br>"),
            std::string::npos)
      << html;
  // Point 2 has no finished service, so its date and cost are filled with nothing and the bold
  // tags close at once.
  EXPECT_NE(html.find("Дата:<b></b> Стоимость:<b></b><br>"), std::string::npos) << html;
}

// A refusal returns 1, explains itself on the error stream and writes nothing to the output, so
// half a page is never taken for a result.
TEST_F(AccountPanelTest, PanelRefusals) {
  const std::string path = PathOf("x.db");
  ExchangeDb::Create(path).CreateSample();
  struct Case {
    std::string name;
    int32_t account;
    std::string error;
  };
  // Each case has one thing wrong: the first asks for a missing template with a valid point, the
  // second for a missing point with a template that exists.
  const Case cases[] = {
      {"PT_INCOMING_NFO", 1, "pt-host: the module has no template PT_INCOMING_NFO"},
      {"PT_TICKET_NFO", 99, "pt-host: no calling point 99 in the exchange database"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(
        ShowPanel({c.name, 1024, c.account, path, ModuleLibrary::DefaultModulePath()}, out, err),
        1);
    // Only the start is compared, so whatever follows the message, such as a line end, does not
    // matter.
    EXPECT_EQ(err.str().substr(0, c.error.size()), c.error);
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace pt::host
