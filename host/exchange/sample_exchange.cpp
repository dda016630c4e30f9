// The sample exchange: a long-distance exchange in Saint Petersburg (code 812, seven-digit local
// numbers) that takes incoming orders from Moscow, Tver, Torzhok, Veliky Novgorod and Pskov.
#include "exchange/account_panel.h"
#include "exchange/exchange_db.h"
#include "exchange/tariff_office.h"

namespace pt::host {
namespace {

constexpr int64_t Rub(int64_t rubles, int64_t kopecks = 0) {
  return rubles * kMoneyUnit + kopecks * 100;
}

}  // namespace

void ExchangeDb::CreateSample() {
  Transaction t(*db_);

  // Directory of settlements: codes carry the access prefix 8.
  AddSettlement({0,
                 "8495",
                 {"МОСКВА", "МОСКВА-ЦЕНТР"},
                 {"МОСКОВСКАЯ ОБЛ.", "ЦЕНТРАЛЬНЫЙ УЗЕЛ", "", ""},
                 1,
                 77});
  AddSettlement(
      {0, "8812", {"САНКТ-ПЕТЕРБУРГ", "ЛЕНИНГРАД"}, {"ЛЕНИНГРАДСКАЯ ОБЛ.", "", "", ""}, 0, 78});
  AddSettlement({0, "84822", {"ТВЕРЬ", "КАЛИНИН"}, {"ТВЕРСКАЯ ОБЛ.", "", "", ""}, 1, 69});
  AddSettlement({0, "848251", {"ТОРЖОК"}, {"ТВЕРСКАЯ ОБЛ.", "", "", ""}, 2, 6901});
  AddSettlement(
      {0, "88162", {"ВЕЛИКИЙ НОВГОРОД", "НОВГОРОД"}, {"НОВГОРОДСКАЯ ОБЛ.", "", "", ""}, 1, 53});
  AddSettlement({0, "88112", {"ПСКОВ"}, {"ПСКОВСКАЯ ОБЛ.", "", "", ""}, 1, 60});
  AddSettlement({0, "849624", {"КЛИН"}, {"МОСКОВСКАЯ ОБЛ.", "", "", ""}, 2, 5024});
  AddSettlement({0, "84852", {"ЯРОСЛАВЛЬ"}, {"ЯРОСЛАВСКАЯ ОБЛ.", "", "", ""}, 1, 76});

  // Subscribers of the city.
  AddSubscriber({0, "ИВАНОВ ИВАН ПЕТРОВИЧ", "3123456", "НЕВСКИЙ ПР.", "28", "15", ""});
  AddSubscriber({0, "ИВАНОВА МАРИЯ СЕРГЕЕВНА", "2714530", "УЛ. САДОВАЯ", "12", "4", ""});
  AddSubscriber({0, "ИВАНОВ ПЕТР", "5550199", "ЛИГОВСКИЙ ПР.", "50", "", ""});
  AddSubscriber({0, "ПЕТРОВ СЕРГЕЙ АЛЕКСЕЕВИЧ", "4901122", "УЛ. МАРАТА", "9", "31", ""});
  AddSubscriber({0, "СИДОРОВА АННА ВИКТОРОВНА", "7123344", "УЛ. ЛЕНИНА", "5", "12", ""});
  AddSubscriber({0, "СМИРНОВ ОЛЕГ", "", "УЛ. ГОРОХОВАЯ", "3", "", "телефон снят"});
  AddSubscriber({0, "КУЗНЕЦОВА ЕЛЕНА", "2345678", "", "", "", ""});
  AddSubscriber({0, "ВОЛКОВ ДМИТРИЙ", "5123456", "ВАСИЛЬЕВСКИЙ ОСТРОВ, 7 ЛИНИЯ", "40", "2", ""});
  AddSubscriber({0, "ФЁДОРОВ АРТЁМ", "3987654", "УЛ. ЖУКОВСКОГО", "11", "7", ""});

  // Calling points: the tariff parameter is the id; point 0 is the exchange's own cash desk.
  AddCallingPoint({0, "812", "САНКТ-ПЕТЕРБУРГ (касса станции)", "812", Rub(1000000)});
  AddCallingPoint({1, "495", "МОСКВА", "495", Rub(500)});
  AddCallingPoint({2, "4822", "ТВЕРЬ", "4822", Rub(3)});
  AddCallingPoint({3, "48251", "ТОРЖОК", "48251", Rub(40)});
  AddCallingPoint({4, "8162", "ВЕЛИКИЙ НОВГОРОД", "8162", Rub(150)});
  AddCallingPoint({5, "8112", "ПСКОВ", "8112", Rub(80)});

  // Number translation: local seven-digit numbers become 7812 numbers for the tariff; a long
  // distance number dialled with 8 becomes a 7 number.
  for (const char* digit : {"2", "3", "4", "5", "7"}) {
    const std::string d = digit;
    AddTranslationRule({-1, d, d, "7812" + d, d});
  }
  AddTranslationRule({-1, "8", "8", "7", "8"});

  // Prices of a minute, day and night.
  AddPrice({-1, "7812", "САНКТ-ПЕТЕРБУРГ", Rub(20), Rub(12)});
  AddPrice({0, "7812", "САНКТ-ПЕТЕРБУРГ, местный", Rub(3), Rub(2)});
  AddPrice({1, "7812", "МОСКВА - САНКТ-ПЕТЕРБУРГ", Rub(15), Rub(9)});
  AddPrice({2, "7812", "ТВЕРЬ - САНКТ-ПЕТЕРБУРГ", Rub(12), Rub(7, 50)});
  AddPrice({3, "7812", "ТОРЖОК - САНКТ-ПЕТЕРБУРГ", Rub(12), Rub(7, 50)});
  AddPrice({4, "7812", "НОВГОРОД - САНКТ-ПЕТЕРБУРГ", Rub(8), Rub(5)});
  AddPrice({5, "7812", "ПСКОВ - САНКТ-ПЕТЕРБУРГ", Rub(9), Rub(6)});
  AddPrice({-1, "7495", "МОСКВА", Rub(25), Rub(15)});

  // Services (16..999) and service notes (1000..1999); markers: "!n" group n, "@" "^" "~" flags.
  AddTariffItem({16, "УВЕД", "!1Уведомление", Rub(5)});
  AddTariffItem({17, "ВЫЗОВ", "!1Вызов на переговорный пункт", Rub(10)});
  AddTariffItem({18, "СРОЧН", "@Срочный заказ", Rub(15)});
  AddTariffItem({19, "ПЕРЕВ", "^Переводчик", Rub(50)});
  AddTariffItem({1000, "НО", "!2Нет ответа", 0});
  AddTariffItem({1001, "ЗАН", "!2Занято", 0});
  AddTariffItem({1002, "ОТК", "!2Отказ абонента", 0});
  AddTariffItem({1003, "НЕТ", "!2Номер не существует", 0});
  AddTariffItem({1004, "ВЫЗВ", "~Абонент вызван уведомлением", Rub(3)});

  // Tariff error texts of database 0.
  SetTariffErrorText(0, kTariffNoOrder, "Заказ не найден в базе данных");
  SetTariffErrorText(0, kTariffNoPrice, "Нет тарифа для этого направления");
  SetTariffErrorText(0, kTariffNoCallingPoint, "Вызывающий пункт не найден в базе данных");
  SetTariffErrorText(0, kTariffUnknownItem, "Неизвестная услуга или служебная отметка");
  SetTariffErrorText(0, kTariffNoService, "Тарифная служба не найдена");
  SetTariffErrorText(0, kTariffServiceClosed, "Тарифная служба уже закрыта");
  SetTariffErrorText(0, kTariffNoSession, "Тарифная сессия заказа не открыта");
  SetTariffErrorText(0, kTariffTalkCharged, "Разговор и услуги заказа уже оплачены");

  // Owners of the calling points' accounts, for the information panel.
  AddSampleAccountDetails(*this);

  t.Commit();
}

}  // namespace pt::host
