// UiTexts: the module's interface texts (Windows-1251), entries 1 to kUiTextCount. Of the first
// hundred, entries 1-14, 50-94 and 100 have Russian defaults and the others start empty; the
// entries after them are the texts the module shows besides its windows' own captions (the type
// name, the command questions, the refusals and the directory messages). A language file replaces
// them (LoadUiTexts); the message dialog reads its captions from entries 50 to 66.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "support/format.h"

namespace pt {

// The entries after the first hundred, in index order: name, index and Russian default (UTF-8,
// kept as Windows-1251). The formats take the arguments their callers give: %s the code or number.
#define PT_UI_TEXTS_AFTER_100(X)                                                       \
  X(kUiTextTypeName, 101, "Входящий")                                                  \
  X(kUiTextAskArchivate, 102, "Архивировать бланк?")                                   \
  X(kUiTextAskAnnulate, 103, "Аннулировать заказ?")                                    \
  X(kUiTextAskPostpone, 104, "Отложить заказ?")                                        \
  X(kUiTextAskDuplicate, 105, "Создать дубль бланка?")                                 \
  X(kUiTextAskDuplicateArchives, 106,                                                  \
    "После дублирования текущий\r\n бланк будет архивирован! \r\n        Продолжить?") \
  X(kUiTextNoCallToAttach, 107, "Не указан вызов для привязки!")                       \
  X(kUiTextCodeNotFound, 108, "Код \"8%s\"не найден в базе данных!")                   \
  X(kUiTextPlaceNotFound, 109, "Город не найден в базе данных!")                       \
  X(kUiTextSubscriberNotFound, 110, "Абонент не найден в базе данных!")                \
  X(kUiTextCallingCodeNotFound, 111, "Код \"%s\" не найден в базе данных!")            \
  X(kUiTextNoPartyA, 112, "Нет вызывающего абонента!")                                 \
  X(kUiTextNoCalledPhone, 113, "Не введен телефон вызываемого абонента!")              \
  X(kUiTextNoTariffFor, 114, "Номер \"%s\". Не настроены параметры тарификации!")      \
  X(kUiTextNoAnnulWithTalk, 115, "Нельзя аннулировать бланки с разговором!")           \
  X(kUiTextNoAnnulWithSum, 116, "Нельзя аннулировать бланки с суммой!")                \
  X(kUiTextNoAnnulWithoutMarks, 117, "Нельзя аннулировать бланки без отметок!")        \
  X(kUiTextNoPostponeWithTalk, 118, "Нельзя ставить в очередь бланки с разговором!")   \
  X(kUiTextNoMoneyForTalk, 119, "Недостаточно денег для разговора!")                   \
  X(kUiTextNoDuplicate, 120, "Не удается создать дубль бланка!")                       \
  X(kUiTextNoMoneyForServices, 121, "Недостаточно денег для оплаты услуг!")            \
  X(kUiTextPartyAAway, 122, "Абонент А недоступен!")

#define PT_UI_TEXT_INDEX(name, index, text) inline constexpr int name = index;
PT_UI_TEXTS_AFTER_100(PT_UI_TEXT_INDEX)
#undef PT_UI_TEXT_INDEX

// The first hundred entries, and all of them.
inline constexpr int kUiTextFirstHundred = 100;
inline constexpr int kUiTextCount = kUiTextPartyAAway;

// Entries of the message dialog.
inline constexpr int kUiTextWarning = 50;  // "ВНИМАНИЕ !", then the other type captions
inline constexpr int kUiTextConfirmation = 53;  // "Подтвердите .."
inline constexpr int kUiTextYes = 54;
inline constexpr int kUiTextNo = 55;
inline constexpr int kUiTextOK = 56;
inline constexpr int kUiTextCancel = 57;
inline constexpr int kUiTextHelp = 58;
inline constexpr int kUiTextAbort = 61;
inline constexpr int kUiTextRetry = 62;
inline constexpr int kUiTextIgnore = 63;
inline constexpr int kUiTextAll = 64;
inline constexpr int kUiTextNoToAll = 65;
inline constexpr int kUiTextYesToAll = 66;

// The text of entry `index` (1..kUiTextCount); empty for any other index.
const std::string& UiText(int index);
// Replaces entry `index`; other indexes are ignored.
void SetUiText(int index, std::string_view text);
// The default of entry `index` (empty when it has none or the index is out of range).
std::string_view DefaultUiText(int index);
// Puts every entry back to its default.
void ResetUiTexts();
// Entry `index` as a format (support/format.h) filled with `args`; the default's format when the
// entry's text does not fit the arguments.
std::string FormatUiText(int index, std::initializer_list<FormatArg> args);

}  // namespace pt
