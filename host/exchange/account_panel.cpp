/*
 * Gathers what one account shows on the information panel and hands it out as named values with
 * their text in code page 1251. The reading path goes from the calling point to its optional
 * details row and then to its newest closed tariff service with that service's price, filling gaps
 * with defaults on the way, and it writes nothing. The writing path creates the details table on
 * demand, so details can be added to a database that has had none.
 */
#include "exchange/account_panel.h"

#include "link/code_page.h"

namespace pt::host {
namespace {

// The calling point is the primary key, so an account has at most one row, and the ON CONFLICT
// clause in SetAccountDetails depends on that. IF NOT EXISTS lets the text run before every write.
constexpr std::string_view kDetailsSchema = R"sql(
CREATE TABLE IF NOT EXISTS account_details(
  calling_point INTEGER PRIMARY KEY REFERENCES calling_points(id),
  status TEXT NOT NULL DEFAULT '',
  kind TEXT NOT NULL DEFAULT '',
  grp TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL DEFAULT '',
  owner TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  info TEXT NOT NULL DEFAULT '',
  person TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  street TEXT NOT NULL DEFAULT '',
  house TEXT NOT NULL DEFAULT '',
  flat TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '');
)sql";

// The table is looked for first because a SELECT on a table that does not exist fails. No table
// and no row both give nullopt, and the caller treats them alike.
std::optional<AccountDetails> DetailsOf(ExchangeDb& db, int32_t callingPoint) {
  if (!db.Db().HasTable("account_details")) return std::nullopt;
  auto s = db.Db().Prepare(
      "SELECT status, kind, grp, currency, owner, address, info, person, city, street, house, "
      "flat, note FROM account_details WHERE calling_point = ?1");
  s.Bind(1, callingPoint);
  if (!s.Step()) return std::nullopt;
  AccountDetails d;
  d.callingPoint = callingPoint;
  // The pointers stand in the order of the SELECT list, so column 2 (grp) lands in d.group. The
  // SELECT, this array and the loop's 13 have to change together.
  std::string* columns[] = {&d.status,  &d.kind, &d.group,  &d.currency, &d.owner,
                            &d.address, &d.info, &d.person, &d.city,     &d.street,
                            &d.house,   &d.flat, &d.note};
  for (int i = 0; i < 13; ++i) *columns[i] = s.Text(i);
  return d;
}

// The tariff number is kept as stored, because it is both the key for the price look-up and the
// text shown when no destination is found.
struct LastService {
  double closedAt = 0;
  std::string tariffNumber;
  int64_t cost = 0;
};

// State 4 marks a closed service. When two services closed at the same moment, say ids 7 and 9,
// the higher id 9 wins, so the answer stays the same from call to call.
std::optional<LastService> LastServiceOf(ExchangeDb& db, int32_t callingPoint) {
  auto s = db.Db().Prepare(
      "SELECT closed_at, tariff_number, cost FROM tariff_services "
      "WHERE calling_point = ?1 AND state = 4 ORDER BY closed_at DESC, id DESC LIMIT 1");
  s.Bind(1, callingPoint);
  if (!s.Step()) return std::nullopt;
  return LastService{s.Real(0), s.Text(1), s.Int(2)};
}

// The database keeps UTF-8 and the panel takes code page 1251, so database text passes through
// here on its way into a value.
PanelValue Text(std::string_view utf8) {
  return PanelValue::Text(Utf8ToCp1251(utf8));
}

// Returns a reference to one of its arguments, so both must outlive the result. Do not pass
// temporaries and keep the answer.
const std::string& FirstOf(const std::string& a, const std::string& b) {
  return a.empty() ? b : a;
}

}  // namespace

void CreateAccountDetailsTable(ExchangeDb& db) {
  db.Db().Exec(db.Db().Ddl(kDetailsSchema));
}

// Replaces the whole row: an empty field in `d` overwrites a stored one, so a caller changing one
// field has to fill in the others too.
void SetAccountDetails(ExchangeDb& db, const AccountDetails& d) {
  CreateAccountDetailsTable(db);
  auto s = db.Db().Prepare(
      "INSERT INTO account_details(calling_point, status, kind, grp, currency, owner, address, "
      "info, person, city, street, house, flat, note) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
      "ON CONFLICT (calling_point) DO UPDATE SET status = excluded.status, kind = excluded.kind, "
      "grp = excluded.grp, currency = excluded.currency, owner = excluded.owner, "
      "address = excluded.address, info = excluded.info, person = excluded.person, "
      "city = excluded.city, street = excluded.street, house = excluded.house, "
      "flat = excluded.flat, note = excluded.note");
  s.Bind(1, d.callingPoint).Bind(2, d.status).Bind(3, d.kind).Bind(4, d.group);
  s.Bind(5, d.currency).Bind(6, d.owner).Bind(7, d.address).Bind(8, d.info).Bind(9, d.person);
  s.Bind(10, d.city).Bind(11, d.street).Bind(12, d.house).Bind(13, d.flat).Bind(14, d.note);
  s.Run();
}

// The details belong to calling points 0 to 5, which have to be there first because the table
// refers to them. A second run overwrites the same six rows. Only account 3 carries a status of
// its own; the others get theirs from the balance.
void AddSampleAccountDetails(ExchangeDb& db) {
  const AccountDetails accounts[] = {
      {0, "", "Касса станции", "Станция", "руб.", "Переговорный пункт станции",
       "г. Санкт-Петербург, ул. Большая Морская, 3", "Расчеты наличными", "ДЕЖУРНЫЙ КАССИР",
       "Санкт-Петербург", "ул. Большая Морская", "3", "", ""},
      {1, "", "Авансовый", "Междугородные", "руб.", "ОАО «Московская междугородная станция»",
       "г. Москва, ул. Тверская, 7", "Договор №412 от 01.02.2005", "ПЕТРОВА ОЛЬГА НИКОЛАЕВНА",
       "Москва", "ул. Тверская", "7", "12", "Звонить после 9:00"},
      {2, "", "Авансовый", "Междугородные", "руб.", "Тверской узел связи",
       "г. Тверь, Советская ул., 31", "Остаток мал: предупредить о пополнении",
       "СОКОЛОВ ИГОРЬ ВАСИЛЬЕВИЧ", "Тверь", "Советская ул.", "31", "4", ""},
      {3, "Счет заблокирован", "Кредитный", "Районные", "руб.", "Торжокский узел связи",
       "г. Торжок, ул. Дзержинского, 20", "Заблокирован до погашения долга",
       "ЛЕБЕДЕВА НИНА ПАВЛОВНА", "Торжок", "ул. Дзержинского", "20", "", ""},
      {4, "", "Авансовый", "Междугородные", "руб.", "Новгородский филиал связи",
       "г. Великий Новгород, ул. Большая Московская, 2", "", "ОРЛОВ ПАВЕЛ ИГОРЕВИЧ",
       "Великий Новгород", "ул. Большая Московская", "2", "", ""},
      {5, "", "Авансовый", "Междугородные", "руб.", "Псковский узел связи",
       "г. Псков, Октябрьский пр., 15", "", "ЗАЙЦЕВА ВЕРА ОЛЕГОВНА", "Псков", "Октябрьский пр.",
       "15", "8", ""},
  };
  // One commit covers the table's creation and all six rows.
  Transaction t(db.Db());
  for (const AccountDetails& d : accounts) SetAccountDetails(db, d);
  t.Commit();
}

std::optional<PanelValues> AccountPanelValues(ExchangeDb& db, int32_t callingPoint) {
  const std::optional<CallingPoint> point = db.CallingPointById(callingPoint);
  if (!point) return std::nullopt;
  // Without a details row the defaults of AccountDetails stand in, so a known point still yields a
  // full set of values.
  AccountDetails d = DetailsOf(db, callingPoint).value_or(AccountDetails{});
  // The balance must be above zero: 1 gives the active text, while 0 and -50 both give the text
  // for no money.
  if (d.status.empty()) d.status = point->balance > 0 ? "Счет действует" : "Нет средств на счете";
  // A stored row can hold an empty currency, since that is the column's default, and it would
  // replace the default of the struct.
  if (d.currency.empty()) d.currency = "руб.";
  // The reference points into `d` or `point`, so neither may be changed from here on.
  const std::string& owner = FirstOf(d.owner, point->name);

  PanelValues v;
  v.Set("Account_Status", Text(d.status));
  v.Set("Account_Type", Text(d.kind));
  v.Set("Account_Group", Text(d.group));
  v.Set("Account_Currency", Text(d.currency));
  v.Set("Account_ID", PanelValue::Number(point->id));
  v.Set("Account", PanelValue::Number(point->id));
  v.Set("Account_Summ", PanelValue::Money(point->balance));
  v.Set("ORG_NAME", Text(owner));
  v.Set("ACCOUNT_ORGNAME", Text(owner));
  v.Set("ORG_ADDRESS", Text(d.address));
  v.Set("ACCOUNT_ORGADDRESS", Text(d.address));
  v.Set("ORG_INFO", Text(d.info));
  v.Set("Account_Info", Text(d.info));
  v.Set("Account_FIO", Text(FirstOf(d.person, owner)));
  v.Set("GTS_City", Text(d.city));
  v.Set("GTS_Street", Text(d.street));
  v.Set("GTS_House", Text(d.house));
  v.Set("GTS_Flat", Text(d.flat));
  v.Set("GTS_Info", Text(d.note));

  // The four names are set in either case; without a closed service they carry default-constructed
  // values.
  PanelValue time, type, pay, currency;
  if (const std::optional<LastService> last = LastServiceOf(db, callingPoint)) {
    // The price list gives only the destination's name here. The amount shown is the cost stored
    // with the service, so a later price change does not alter it.
    const std::optional<Price> price = db.PriceFor(callingPoint, last->tariffNumber);
    time = PanelValue::DateTime(last->closedAt);
    type = Text(price && !price->destination.empty() ? price->destination : last->tariffNumber);
    pay = PanelValue::Money(last->cost);
    currency = Text(d.currency);
  }
  v.Set("LastServ_Time", time);
  v.Set("LastServ_Type", type);
  v.Set("LastServ_Pay", pay);
  v.Set("LastServ_Curr", currency);
  return v;
}

}  // namespace pt::host
