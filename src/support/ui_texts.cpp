/*
 * Keeps the current interface texts in one table indexed by entry number, beside a constant table
 * of their defaults. The defaults are listed sparsely, spread into the constant table during
 * compilation, and copied into the changeable table at its first use. Reading, replacing and
 * resetting all go through that changeable table, while FormatUiText falls back on the constant
 * one when a replaced text cannot be formatted.
 */
#include "support/ui_texts.h"

#include <array>

#include "support/cp1251.h"
#include "support/errors.h"

namespace pt {
namespace {

struct Default {
  int index;
  std::string_view text;
};

// The index in each row decides where its text goes, not the row's position. Numbers without a
// row, such as 15 to 49 and 95 to 99, get an empty default.
constexpr Default kDefaults[] = {
    {1, PT_W1251("Кредит")},
    {2, PT_W1251("--Вызывающая сторона----")},
    {3, PT_W1251(" Стоим.заказа: ")},
    {4, PT_W1251(" Макс.длит.: ")},
    {5, PT_W1251("неогр.")},
    {6, PT_W1251("%4d:%2.2dс.")},
    {7, PT_W1251("  Разговор ")},
    {8, PT_W1251("%4d:%2.2dс.")},
    {9, PT_W1251("АКТИВЕН")},
    {10, PT_W1251("ПРОСМОТР")},
    {11, PT_W1251("ДЕБЕТ")},
    {12, PT_W1251("КРЕДИТ")},
    {13, PT_W1251("БЕЗЛИМИТ")},
    {14, PT_W1251("Обычный,Парольный,Служебный,Государ.,Вне_очереди")},
    {50, PT_W1251("ВНИМАНИЕ !")},
    {51, PT_W1251("ОШИБКА !!")},
    {52, PT_W1251("Информация")},
    {53, PT_W1251("Подтвердите ..")},
    {54, PT_W1251("Да")},
    {55, PT_W1251("Нет")},
    {56, PT_W1251("OK")},
    {57, PT_W1251("Отмена")},
    {58, PT_W1251("&Справка")},
    {59, PT_W1251("Справка не доступна")},
    {60, PT_W1251("Помощь")},
    {61, PT_W1251("Прервать")},
    {62, PT_W1251("Повтор")},
    {63, PT_W1251("Пропустить")},
    {64, PT_W1251("Все")},
    {65, PT_W1251("Нет для всех")},
    {66, PT_W1251("Да для всех")},
    {67, PT_W1251("Авторизация")},
    {68, PT_W1251("Введите необходимые параметры авторизации.")},
    {69, PT_W1251("Ответить")},
    {70, PT_W1251("Вызвать")},
    {71, PT_W1251("РМТ")},
    {72, PT_W1251("Оператор")},
    {73, PT_W1251("Громкость")},
    {74, PT_W1251("Системная ошибка")},
    {75, PT_W1251("Неизвестная функция")},
    {76, PT_W1251("Функция не реализована")},
    {77, PT_W1251("Неверные параметры функции")},
    {78, PT_W1251("Подсистема тарификации не инициализирована")},
    {79, PT_W1251("Истек тайм-аут ожидания завершения операции")},
    {80, PT_W1251("Нет данных")},
    {81, PT_W1251("Неудалось открыть ключ настроек ZeltDLL")},
    {82, PT_W1251("Ошибка при чтении ключа настроек ZeltDLL")},
    {83, PT_W1251("Неизвестная ошибка. Error: %d(0x%x)")},
    {84, PT_W1251("Подсистема тарификации уже инициализирована")},
    {85, PT_W1251("Неудалось открыть ключ настроек драйвера")},
    {86, PT_W1251("Ошибка при чтении ключа настроек драйвера")},
    {87, PT_W1251("Неудалось загрузить TarDLL")},
    {88, PT_W1251("Неверный формат TarDLL")},
    {89, PT_W1251("Неудалось загрузить драйвер")},
    {90, PT_W1251("Неверный формат драйвера")},
    {91, PT_W1251("Ошибка при обращении к очереди драйвера")},
    {92, PT_W1251("Ошибка при обращении к очереди TarDLL")},
    {93, PT_W1251("Неизвестная ошибка ZeltDLL. Error: %d(0x%x)")},
    {94, PT_W1251("Неизвестная ошибка тарификации! Индекс базы %d. Код: %d(0x%x)")},
    {100, PT_W1251("Конференц-связь")},
#define PT_UI_TEXT_DEFAULT(name, index, text) {index, PT_W1251(text)},
    PT_UI_TEXTS_AFTER_100(PT_UI_TEXT_DEFAULT)
#undef PT_UI_TEXT_DEFAULT
};

// The entries after the first hundred follow one another without a gap up to the last one.
constexpr bool EntriesAfterTheFirstHundredFollowOn() {
  // Starts at 101 and moves on with each row above 100: rows 101 and 103 in succession would fail,
  // since 102 is expected at the second.
  int expected = kUiTextFirstHundred + 1;
  for (const Default& d : kDefaults) {
    if (d.index <= kUiTextFirstHundred) continue;
    if (d.index != expected++) return false;
  }
  // Catches rows missing at the end, which the loop alone would not notice: after entry 122 the
  // expected number must be 123.
  return expected == kUiTextCount + 1;
}
static_assert(EntriesAfterTheFirstHundredFollowOn());

constexpr std::array<std::string_view, kUiTextCount + 1> MakeDefaultTable() {
  std::array<std::string_view, kUiTextCount + 1> table{};
  // Evaluated during compilation for kDefaultTable, so a row whose index lies outside the table
  // stops the build.
  for (const Default& d : kDefaults) table[static_cast<size_t>(d.index)] = d.text;
  return table;
}

constexpr auto kDefaultTable = MakeDefaultTable();

bool InRange(int index) {
  return index >= 1 && index <= kUiTextCount;
}

// Index 0 stays empty: it answers out-of-range indexes.
std::array<std::string, kUiTextCount + 1>& Table() {
  // Being local to the function, the table is filled at the first call, so it is ready even for
  // code that runs during static initialization elsewhere.
  static std::array<std::string, kUiTextCount + 1> table = [] {
    std::array<std::string, kUiTextCount + 1> t;
    for (int i = 1; i <= kUiTextCount; ++i) t[static_cast<size_t>(i)] = kDefaultTable[i];
    return t;
  }();
  return table;
}

}  // namespace

// Returns a reference into the table, not a copy, so a later SetUiText or ResetUiTexts for the
// same entry changes the text seen through it.
const std::string& UiText(int index) {
  return Table()[InRange(index) ? static_cast<size_t>(index) : 0];
}

void SetUiText(int index, std::string_view text) {
  // The range check also protects entry 0, which must stay empty because UiText returns it for bad
  // indexes.
  if (InRange(index)) Table()[static_cast<size_t>(index)] = text;
}

std::string_view DefaultUiText(int index) {
  return InRange(index) ? kDefaultTable[static_cast<size_t>(index)] : std::string_view();
}

void ResetUiTexts() {
  for (int i = 1; i <= kUiTextCount; ++i) SetUiText(i, kDefaultTable[static_cast<size_t>(i)]);
}

std::string FormatUiText(int index, std::initializer_list<FormatArg> args) {
  try {
    return Format(UiText(index), args);
  } catch (const ConvertError&) {
    // Reached when a replaced text asks for arguments that do not match `args`. This call is
    // outside the try block, so a ConvertError raised by the default itself goes on to the caller.
    return Format(DefaultUiText(index), args);
  }
}

}  // namespace pt
