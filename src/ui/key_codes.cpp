#include "ui/key_codes.h"

#include <QGuiApplication>
#include <array>
#include <utility>

namespace pt {
namespace {

// Keys off the keypad (or the keypad's keys with Num Lock off, which Qt reports as the keys
// they stand for). A character typed with Shift, as the US layout puts it, names its key.
constexpr std::pair<int, uint16_t> kKeys[] = {
    {Qt::Key_Backspace, kVkBack},    {Qt::Key_Tab, kVkTab},
    {Qt::Key_Backtab, kVkTab},       {Qt::Key_Clear, kVkClear},
    {Qt::Key_Return, kVkReturn},     {Qt::Key_Enter, kVkReturn},
    {Qt::Key_Shift, kVkShift},       {Qt::Key_Control, kVkControl},
    {Qt::Key_Alt, kVkMenu},          {Qt::Key_AltGr, kVkMenu},
    {Qt::Key_Pause, kVkPause},       {Qt::Key_CapsLock, kVkCapital},
    {Qt::Key_Escape, kVkEscape},     {Qt::Key_Space, kVkSpace},
    {Qt::Key_PageUp, kVkPrior},      {Qt::Key_PageDown, kVkNext},
    {Qt::Key_End, kVkEnd},           {Qt::Key_Home, kVkHome},
    {Qt::Key_Left, kVkLeft},         {Qt::Key_Up, kVkUp},
    {Qt::Key_Right, kVkRight},       {Qt::Key_Down, kVkDown},
    {Qt::Key_Print, kVkSnapshot},    {Qt::Key_SysReq, kVkSnapshot},
    {Qt::Key_Insert, kVkInsert},     {Qt::Key_Delete, kVkDelete},
    {Qt::Key_Super_L, kVkLWin},      {Qt::Key_Meta, kVkLWin},
    {Qt::Key_Super_R, kVkRWin},      {Qt::Key_Menu, kVkApps},
    {Qt::Key_NumLock, kVkNumLock},   {Qt::Key_ScrollLock, kVkScroll},
    {Qt::Key_Exclam, '1'},           {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},       {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},          {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},        {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},        {Qt::Key_ParenRight, '0'},
    {Qt::Key_Semicolon, kVkOem1},    {Qt::Key_Colon, kVkOem1},
    {Qt::Key_Equal, kVkOemPlus},     {Qt::Key_Plus, kVkOemPlus},
    {Qt::Key_Comma, kVkOemComma},    {Qt::Key_Less, kVkOemComma},
    {Qt::Key_Minus, kVkOemMinus},    {Qt::Key_Underscore, kVkOemMinus},
    {Qt::Key_Period, kVkOemPeriod},  {Qt::Key_Greater, kVkOemPeriod},
    {Qt::Key_Slash, kVkOem2},        {Qt::Key_Question, kVkOem2},
    {Qt::Key_QuoteLeft, kVkOem3},    {Qt::Key_AsciiTilde, kVkOem3},
    {Qt::Key_BracketLeft, kVkOem4},  {Qt::Key_BraceLeft, kVkOem4},
    {Qt::Key_Backslash, kVkOem5},    {Qt::Key_Bar, kVkOem5},
    {Qt::Key_BracketRight, kVkOem6}, {Qt::Key_BraceRight, kVkOem6},
    {Qt::Key_Apostrophe, kVkOem7},   {Qt::Key_QuoteDbl, kVkOem7},
};

// The keypad's own codes: its operators, and its digits and decimal key with Num Lock on.
constexpr std::pair<int, uint16_t> kKeypadKeys[] = {
    {Qt::Key_Asterisk, kVkMultiply}, {Qt::Key_Plus, kVkAdd},      {Qt::Key_Minus, kVkSubtract},
    {Qt::Key_Period, kVkDecimal},    {Qt::Key_Comma, kVkDecimal}, {Qt::Key_Slash, kVkDivide},
};

// The X11 key codes of the main block (the same under the evdev and the older PC key maps), so
// that a key gives the same code under every layout, as it does on Windows with the US and the
// Russian layouts: the digit row, the three letter rows and the key between left Shift and Z.
constexpr std::pair<uint8_t, uint16_t> kX11Keycodes[] = {
    {10, '1'},          {11, '2'},        {12, '3'},       {13, '4'},     {14, '5'},
    {15, '6'},          {16, '7'},        {17, '8'},       {18, '9'},     {19, '0'},
    {20, kVkOemMinus},  {21, kVkOemPlus}, {24, 'Q'},       {25, 'W'},     {26, 'E'},
    {27, 'R'},          {28, 'T'},        {29, 'Y'},       {30, 'U'},     {31, 'I'},
    {32, 'O'},          {33, 'P'},        {34, kVkOem4},   {35, kVkOem6}, {38, 'A'},
    {39, 'S'},          {40, 'D'},        {41, 'F'},       {42, 'G'},     {43, 'H'},
    {44, 'J'},          {45, 'K'},        {46, 'L'},       {47, kVkOem1}, {48, kVkOem7},
    {49, kVkOem3},      {51, kVkOem5},    {52, 'Z'},       {53, 'X'},     {54, 'C'},
    {55, 'V'},          {56, 'B'},        {57, 'N'},       {58, 'M'},     {59, kVkOemComma},
    {60, kVkOemPeriod}, {61, kVkOem2},    {94, kVkOem102},
};

// The Russian layout: the letter on each key of the Latin rows.
constexpr char16_t kRussian[] = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";
constexpr char kLatin[] =
    "QWERTYUIOP\xDB\xDD"
    "ASDFGHJKL\xBA\xDE"
    "ZXCVBNM\xBC\xBE\xC0";

}  // namespace

bool X11Keycodes() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

uint16_t VirtualKeyOfX11Keycode(uint32_t keycode) {
  for (const auto& [code, vk] : kX11Keycodes) {
    if (code == keycode) return vk;
  }
  return 0;
}

uint16_t VirtualKeyOf(const QKeyEvent& event, bool x11Keycodes) {
  const int key = event.key();
  if (event.modifiers() & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
      return static_cast<uint16_t>(kVkNumpad0 + (key - Qt::Key_0));
    for (const auto& [qt, vk] : kKeypadKeys) {
      if (qt == key) return vk;
    }
  } else if (x11Keycodes) {
    if (const uint16_t vk = VirtualKeyOfX11Keycode(event.nativeScanCode())) return vk;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint16_t>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<uint16_t>(kVkF1 + (key - Qt::Key_F1));
  for (const auto& [qt, vk] : kKeys) {
    if (qt == key) return vk;
  }
  // A Cyrillic letter: Qt reports it by its character.
  const QString text = event.text().toUpper();
  if (text.size() == 1) {
    for (size_t i = 0; kRussian[i] != 0; ++i) {
      if (text.at(0) == QChar(kRussian[i])) return static_cast<uint8_t>(kLatin[i]);
    }
  }
  return 0;
}

QKeyCombination QtKeyOf(uint16_t vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key(Qt::Key_A + (vk - 'A'));
  if (vk >= '0' && vk <= '9') return Qt::Key(Qt::Key_0 + (vk - '0'));
  if (vk >= kVkF1 && vk <= kVkF24) return Qt::Key(Qt::Key_F1 + (vk - kVkF1));
  if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9)
    return Qt::KeypadModifier | Qt::Key(Qt::Key_0 + (vk - kVkNumpad0));
  for (const auto& [qt, code] : kKeypadKeys) {
    if (code == vk) return Qt::KeypadModifier | Qt::Key(qt);
  }
  for (const auto& [qt, code] : kKeys) {
    if (code == vk) return Qt::Key(qt);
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
