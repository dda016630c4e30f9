#include "ui/key_codes.h"

#include <array>
#include <utility>

namespace pt {
namespace {

constexpr std::array<std::pair<int, uint16_t>, 27> kKeys = {{
    {Qt::Key_Backspace, kVkBack},  {Qt::Key_Tab, kVkTab},       {Qt::Key_Backtab, kVkTab},
    {Qt::Key_Return, kVkReturn},   {Qt::Key_Enter, kVkReturn},  {Qt::Key_Shift, kVkShift},
    {Qt::Key_Control, kVkControl}, {Qt::Key_Alt, kVkMenu},      {Qt::Key_Pause, kVkPause},
    {Qt::Key_Escape, kVkEscape},   {Qt::Key_Space, kVkSpace},   {Qt::Key_PageUp, kVkPrior},
    {Qt::Key_PageDown, kVkNext},   {Qt::Key_End, kVkEnd},       {Qt::Key_Home, kVkHome},
    {Qt::Key_Left, kVkLeft},       {Qt::Key_Up, kVkUp},         {Qt::Key_Right, kVkRight},
    {Qt::Key_Down, kVkDown},       {Qt::Key_Insert, kVkInsert}, {Qt::Key_Delete, kVkDelete},
    {Qt::Key_Menu, kVkApps},       {Qt::Key_Semicolon, 0xBA},   {Qt::Key_Comma, 0xBC},
    {Qt::Key_Period, 0xBE},        {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BracketRight, 0xDD},
}};

// The Russian layout: the letter on each key of the Latin rows.
constexpr char16_t kRussian[] = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";
constexpr char kLatin[] =
    "QWERTYUIOP\xDB\xDD"
    "ASDFGHJKL\xBA\xDE"
    "ZXCVBNM\xBC\xBE";

}  // namespace

uint16_t VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint16_t>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<uint16_t>(kVkF1 + (key - Qt::Key_F1));
  for (const auto& [qt, vk] : kKeys) {
    if (qt == key) return vk;
  }
  if (key == Qt::Key_Apostrophe) return 0xDE;
  // A Cyrillic letter: Qt reports it by its character.
  const QString text = event.text().toUpper();
  if (text.size() == 1) {
    for (size_t i = 0; kRussian[i] != 0; ++i) {
      if (text.at(0) == QChar(kRussian[i])) return static_cast<uint8_t>(kLatin[i]);
    }
  }
  return 0;
}

Qt::Key QtKeyOf(uint16_t vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (vk - 'A'));
  if (vk >= '0' && vk <= '9') return static_cast<Qt::Key>(Qt::Key_0 + (vk - '0'));
  if (vk >= kVkF1 && vk <= kVkF24) return static_cast<Qt::Key>(Qt::Key_F1 + (vk - kVkF1));
  if (vk == 0xDE) return Qt::Key_Apostrophe;
  for (const auto& [qt, code] : kKeys) {
    if (code == vk) return static_cast<Qt::Key>(qt);
  }
  return Qt::Key_unknown;
}

int32_t ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  int32_t state = 0;
  if (modifiers & Qt::ShiftModifier) state |= 1;
  if (modifiers & Qt::AltModifier) state |= 2;
  if (modifiers & Qt::ControlModifier) state |= 4;
  if (buttons & Qt::LeftButton) state |= 8;
  if (buttons & Qt::RightButton) state |= 16;
  if (buttons & Qt::MiddleButton) state |= 32;
  return state;
}

}  // namespace pt
