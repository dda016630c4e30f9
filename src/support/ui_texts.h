// UiTexts: the module's one hundred interface texts (Windows-1251), entries 1 to 100. Entries
// 1-14, 50-94 and 100 have Russian defaults, the others start empty. A language file replaces
// them (LoadUiTexts); the message dialog reads its captions from entries 50 to 66.
#pragma once

#include <string>
#include <string_view>

namespace pt {

inline constexpr int kUiTextCount = 100;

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

// The text of entry `index` (1..100); empty for any other index.
const std::string& UiText(int index);
// Replaces entry `index`; other indexes are ignored.
void SetUiText(int index, std::string_view text);
// The default of entry `index` (empty when it has none or the index is out of range).
std::string_view DefaultUiText(int index);
// Puts every entry back to its default.
void ResetUiTexts();

}  // namespace pt
