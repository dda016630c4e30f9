// The interface-text table: its entries with their Russian defaults, the first hundred and those
// after them.
#include "support/ui_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/cp1251.h"

namespace pt {
namespace {

// The defaults, as UTF-8; entries not listed are empty.
const std::map<int, std::string>& Defaults() {
  // Built once and ordered by index, which lets a test take the last key as the size of the table.
  // The texts are compared byte for byte after conversion to CP1251, so leading blanks, line
  // breaks and format fields count as much as the words. The indexes 15 to 49 and 95 to 99 are not
  // listed and therefore stand for empty entries.
  static const std::map<int, std::string> defaults = {
      {1, "Кредит"},
      {2, "--Вызывающая сторона----"},
      {3, " Стоим.заказа: "},
      {4, " Макс.длит.: "},
      {5, "неогр."},
      {6, "%4d:%2.2dс."},
      {7, "  Разговор "},
      {8, "%4d:%2.2dс."},
      {9, "АКТИВЕН"},
      {10, "ПРОСМОТР"},
      {11, "ДЕБЕТ"},
      {12, "КРЕДИТ"},
      {13, "БЕЗЛИМИТ"},
      {14, "Обычный,Парольный,Служебный,Государ.,Вне_очереди"},
      {50, "ВНИМАНИЕ !"},
      {51, "ОШИБКА !!"},
      {52, "Информация"},
      {53, "Подтвердите .."},
      {54, "Да"},
      {55, "Нет"},
      {56, "OK"},
      {57, "Отмена"},
      {58, "&Справка"},
      {59, "Справка не доступна"},
      {60, "Помощь"},
      {61, "Прервать"},
      {62, "Повтор"},
      {63, "Пропустить"},
      {64, "Все"},
      {65, "Нет для всех"},
      {66, "Да для всех"},
      {67, "Авторизация"},
      {68, "Введите необходимые параметры авторизации."},
      {69, "Ответить"},
      {70, "Вызвать"},
      {71, "РМТ"},
      {72, "Оператор"},
      {73, "Громкость"},
      {74, "Системная ошибка"},
      {75, "Неизвестная функция"},
      {76, "Функция не реализована"},
      {77, "Неверные параметры функции"},
      {78, "Подсистема тарификации не инициализирована"},
      {79, "Истек тайм-аут ожидания завершения операции"},
      {80, "Нет данных"},
      {81, "Неудалось открыть ключ настроек ZeltDLL"},
      {82, "Ошибка при чтении ключа настроек ZeltDLL"},
      {83, "Неизвестная ошибка. Error: %d(0x%x)"},
      {84, "Подсистема тарификации уже инициализирована"},
      {85, "Неудалось открыть ключ настроек драйвера"},
      {86, "Ошибка при чтении ключа настроек драйвера"},
      {87, "Неудалось загрузить TarDLL"},
      {88, "Неверный формат TarDLL"},
      {89, "Неудалось загрузить драйвер"},
      {90, "Неверный формат драйвера"},
      {91, "Ошибка при обращении к очереди драйвера"},
      {92, "Ошибка при обращении к очереди TarDLL"},
      {93, "Неизвестная ошибка ZeltDLL. Error: %d(0x%x)"},
      {94, "Неизвестная ошибка тарификации! Индекс базы %d. Код: %d(0x%x)"},
      {100, "Конференц-связь"},
      {101, "Входящий"},
      {102, "Архивировать бланк?"},
      {103, "Аннулировать заказ?"},
      {104, "Отложить заказ?"},
      {105, "Создать дубль бланка?"},
      {106, "После дублирования текущий\r\n бланк будет архивирован! \r\n        Продолжить?"},
      {107, "Не указан вызов для привязки!"},
      {108, "Код \"8%s\"не найден в базе данных!"},
      {109, "Город не найден в базе данных!"},
      {110, "Абонент не найден в базе данных!"},
      {111, "Код \"%s\" не найден в базе данных!"},
      {112, "Нет вызывающего абонента!"},
      {113, "Не введен телефон вызываемого абонента!"},
      {114, "Номер \"%s\". Не настроены параметры тарификации!"},
      {115, "Нельзя аннулировать бланки с разговором!"},
      {116, "Нельзя аннулировать бланки с суммой!"},
      {117, "Нельзя аннулировать бланки без отметок!"},
      {118, "Нельзя ставить в очередь бланки с разговором!"},
      {119, "Недостаточно денег для разговора!"},
      {120, "Не удается создать дубль бланка!"},
      {121, "Недостаточно денег для оплаты услуг!"},
      {122, "Абонент А недоступен!"},
  };
  return defaults;
}

class UiTextsTest : public ::testing::Test {
 protected:
  // The table is shared by the whole process, so a text replaced in one test would otherwise reach
  // the next. GoogleTest runs this after a failed assertion too.
  void TearDown() override { ResetUiTexts(); }
};

TEST_F(UiTextsTest, EveryEntryStartsWithItsDefault) {
  // Ties the table size to the last listed key, 122. An entry added at the end of the table must
  // also be added to the map, or the test stops here before comparing any text.
  ASSERT_EQ(kUiTextCount, Defaults().rbegin()->first);
  // Indexes start at 1, and the count itself is a valid index, hence the inclusive end.
  for (int i = 1; i <= kUiTextCount; ++i) {
    // An index not in the map must read as an empty string, so the gaps are checked as strictly as
    // the listed texts.
    const auto it = Defaults().find(i);
    const std::string expected = it != Defaults().end() ? Utf8ToCp1251(it->second) : "";
    EXPECT_EQ(UiText(i), expected) << i;
    // With no text replaced yet, the current text and the default must agree for the same index.
    EXPECT_EQ(DefaultUiText(i), expected) << i;
  }
}

TEST_F(UiTextsTest, EntriesChangeAndComeBack) {
  SetUiText(2, Utf8ToCp1251("Другая сторона"));
  // Entry 15 is empty by default, so the reset has to bring back an empty text here and not just
  // restore the non-empty ones.
  SetUiText(15, "x");
  EXPECT_EQ(UiText(2), Utf8ToCp1251("Другая сторона"));
  EXPECT_EQ(UiText(15), "x");
  // The default stays readable while a replacement is in force, because SetUiText changes the
  // current text alone.
  EXPECT_EQ(DefaultUiText(2), Utf8ToCp1251("--Вызывающая сторона----"));
  ResetUiTexts();
  EXPECT_EQ(UiText(2), Utf8ToCp1251("--Вызывающая сторона----"));
  EXPECT_EQ(UiText(15), "");
}

TEST_F(UiTextsTest, IndexesOutsideTheTable) {
  // Covers both edges: 0 lies just below the first index and the count plus one just above the
  // last, with -1 and 1000 further out.
  for (int index : {0, -1, kUiTextCount + 1, 1000}) {
    // Setting comes first, so that a write accepted outside the table would show as "x" in the
    // reads below. Such a write is ignored without an error.
    SetUiText(index, "x");
    EXPECT_EQ(UiText(index), "") << index;
    EXPECT_EQ(DefaultUiText(index), "") << index;
  }
}

// A replaced format that does not fit the caller's arguments gives way to the default's format.
TEST_F(UiTextsTest, FormatsFallBackToTheirDefault) {
  // The default has one %s between quotation marks, which the single argument 555 fills.
  const std::string russian = Utf8ToCp1251("Номер \"555\". Не настроены параметры тарификации!");
  EXPECT_EQ(FormatUiText(kUiTextNoTariffFor, {"555"}), russian);
  // One text argument is passed each time. %d does not fit a text, a second %s has no argument,
  // and the lone percent sign of "100%" is no complete field, so these three give the Russian
  // default with 555 filled in. A text without fields is accepted as it stands and the argument
  // goes unused.
  const struct {
    const char* text;
    std::string expected;
  } cases[] = {
      {"Number %s: no tariff", "Number 555: no tariff"},
      {"Number %d: no tariff", russian},
      {"Number %s %s", russian},
      {"No tariff", "No tariff"},
      {"100%", russian},
  };
  for (const auto& c : cases) {
    // Each turn overwrites the previous replacement, so no reset is needed between cases; the
    // fixture clears the last one.
    SetUiText(kUiTextNoTariffFor, c.text);
    EXPECT_EQ(FormatUiText(kUiTextNoTariffFor, {"555"}), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace pt
