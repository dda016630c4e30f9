// Keys as the host knows them: every key of a 105-key keyboard gives its Windows virtual-key
// code, told by the Qt key (the keypad's keys by the keypad modifier) and, on X11, a key of the
// main block by its key code whatever the layout.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QString>
#include <cstdint>

#include "ui/key_codes.h"

namespace pt {
namespace {

struct KeyCase {
  const char* name;
  int qtKey;  // as the US layout reports the key unshifted
  bool keypad;
  uint32_t x11Keycode;  // 0: none of the main block's
  uint16_t vk;
  uint16_t vkByQtKeyAlone = 0;  // when the Qt key alone cannot tell the key (0: the same)
};

QKeyEvent Press(int key, Qt::KeyboardModifiers modifiers, uint32_t keycode = 0,
                const QString& text = {}) {
  return QKeyEvent(QEvent::KeyPress, key, modifiers, keycode, 0, 0, text);
}

// A standard 105-key keyboard, row by row; Num Lock on.
const KeyCase kKeyboard[] = {
    {"Esc", Qt::Key_Escape, false, 0, 0x1B},
    {"F1", Qt::Key_F1, false, 0, 0x70},
    {"F2", Qt::Key_F2, false, 0, 0x71},
    {"F3", Qt::Key_F3, false, 0, 0x72},
    {"F4", Qt::Key_F4, false, 0, 0x73},
    {"F5", Qt::Key_F5, false, 0, 0x74},
    {"F6", Qt::Key_F6, false, 0, 0x75},
    {"F7", Qt::Key_F7, false, 0, 0x76},
    {"F8", Qt::Key_F8, false, 0, 0x77},
    {"F9", Qt::Key_F9, false, 0, 0x78},
    {"F10", Qt::Key_F10, false, 0, 0x79},
    {"F11", Qt::Key_F11, false, 0, 0x7A},
    {"F12", Qt::Key_F12, false, 0, 0x7B},
    {"Print Screen", Qt::Key_Print, false, 0, 0x2C},
    {"Scroll Lock", Qt::Key_ScrollLock, false, 0, 0x91},
    {"Pause", Qt::Key_Pause, false, 0, 0x13},
    {"`", Qt::Key_QuoteLeft, false, 49, 0xC0},
    {"1", Qt::Key_1, false, 10, '1'},
    {"2", Qt::Key_2, false, 11, '2'},
    {"3", Qt::Key_3, false, 12, '3'},
    {"4", Qt::Key_4, false, 13, '4'},
    {"5", Qt::Key_5, false, 14, '5'},
    {"6", Qt::Key_6, false, 15, '6'},
    {"7", Qt::Key_7, false, 16, '7'},
    {"8", Qt::Key_8, false, 17, '8'},
    {"9", Qt::Key_9, false, 18, '9'},
    {"0", Qt::Key_0, false, 19, '0'},
    {"-", Qt::Key_Minus, false, 20, 0xBD},
    {"=", Qt::Key_Equal, false, 21, 0xBB},
    {"Backspace", Qt::Key_Backspace, false, 0, 0x08},
    {"Tab", Qt::Key_Tab, false, 0, 0x09},
    {"Q", Qt::Key_Q, false, 24, 'Q'},
    {"W", Qt::Key_W, false, 25, 'W'},
    {"E", Qt::Key_E, false, 26, 'E'},
    {"R", Qt::Key_R, false, 27, 'R'},
    {"T", Qt::Key_T, false, 28, 'T'},
    {"Y", Qt::Key_Y, false, 29, 'Y'},
    {"U", Qt::Key_U, false, 30, 'U'},
    {"I", Qt::Key_I, false, 31, 'I'},
    {"O", Qt::Key_O, false, 32, 'O'},
    {"P", Qt::Key_P, false, 33, 'P'},
    {"[", Qt::Key_BracketLeft, false, 34, 0xDB},
    {"]", Qt::Key_BracketRight, false, 35, 0xDD},
    {"\\", Qt::Key_Backslash, false, 51, 0xDC},
    {"Caps Lock", Qt::Key_CapsLock, false, 0, 0x14},
    {"A", Qt::Key_A, false, 38, 'A'},
    {"S", Qt::Key_S, false, 39, 'S'},
    {"D", Qt::Key_D, false, 40, 'D'},
    {"F", Qt::Key_F, false, 41, 'F'},
    {"G", Qt::Key_G, false, 42, 'G'},
    {"H", Qt::Key_H, false, 43, 'H'},
    {"J", Qt::Key_J, false, 44, 'J'},
    {"K", Qt::Key_K, false, 45, 'K'},
    {"L", Qt::Key_L, false, 46, 'L'},
    {";", Qt::Key_Semicolon, false, 47, 0xBA},
    {"'", Qt::Key_Apostrophe, false, 48, 0xDE},
    {"Enter", Qt::Key_Return, false, 0, 0x0D},
    {"left Shift", Qt::Key_Shift, false, 0, 0x10},
    {"the key between left Shift and Z", Qt::Key_Less, false, 94, 0xE2, 0xBC},
    {"Z", Qt::Key_Z, false, 52, 'Z'},
    {"X", Qt::Key_X, false, 53, 'X'},
    {"C", Qt::Key_C, false, 54, 'C'},
    {"V", Qt::Key_V, false, 55, 'V'},
    {"B", Qt::Key_B, false, 56, 'B'},
    {"N", Qt::Key_N, false, 57, 'N'},
    {"M", Qt::Key_M, false, 58, 'M'},
    {",", Qt::Key_Comma, false, 59, 0xBC},
    {".", Qt::Key_Period, false, 60, 0xBE},
    {"/", Qt::Key_Slash, false, 61, 0xBF},
    {"right Shift", Qt::Key_Shift, false, 0, 0x10},
    {"left Ctrl", Qt::Key_Control, false, 0, 0x11},
    {"left Windows", Qt::Key_Super_L, false, 0, 0x5B},
    {"left Alt", Qt::Key_Alt, false, 0, 0x12},
    {"Space", Qt::Key_Space, false, 0, 0x20},
    {"AltGr", Qt::Key_AltGr, false, 0, 0x12},
    {"right Windows", Qt::Key_Super_R, false, 0, 0x5C},
    {"Menu", Qt::Key_Menu, false, 0, 0x5D},
    {"right Ctrl", Qt::Key_Control, false, 0, 0x11},
    {"Insert", Qt::Key_Insert, false, 0, 0x2D},
    {"Home", Qt::Key_Home, false, 0, 0x24},
    {"Page Up", Qt::Key_PageUp, false, 0, 0x21},
    {"Delete", Qt::Key_Delete, false, 0, 0x2E},
    {"End", Qt::Key_End, false, 0, 0x23},
    {"Page Down", Qt::Key_PageDown, false, 0, 0x22},
    {"Up", Qt::Key_Up, false, 0, 0x26},
    {"Left", Qt::Key_Left, false, 0, 0x25},
    {"Down", Qt::Key_Down, false, 0, 0x28},
    {"Right", Qt::Key_Right, false, 0, 0x27},
    {"Num Lock", Qt::Key_NumLock, false, 0, 0x90},
    {"keypad /", Qt::Key_Slash, true, 0, 0x6F},
    {"keypad *", Qt::Key_Asterisk, true, 0, 0x6A},
    {"keypad -", Qt::Key_Minus, true, 0, 0x6D},
    {"keypad 7", Qt::Key_7, true, 0, 0x67},
    {"keypad 8", Qt::Key_8, true, 0, 0x68},
    {"keypad 9", Qt::Key_9, true, 0, 0x69},
    {"keypad +", Qt::Key_Plus, true, 0, 0x6B},
    {"keypad 4", Qt::Key_4, true, 0, 0x64},
    {"keypad 5", Qt::Key_5, true, 0, 0x65},
    {"keypad 6", Qt::Key_6, true, 0, 0x66},
    {"keypad 1", Qt::Key_1, true, 0, 0x61},
    {"keypad 2", Qt::Key_2, true, 0, 0x62},
    {"keypad 3", Qt::Key_3, true, 0, 0x63},
    {"keypad Enter", Qt::Key_Enter, true, 0, 0x0D},
    {"keypad 0", Qt::Key_0, true, 0, 0x60},
    {"keypad .", Qt::Key_Period, true, 0, 0x6E},
};

TEST(KeyCodes, EveryKeyOfA105KeyKeyboardHasItsVirtualKey) {
  ASSERT_EQ(std::size(kKeyboard), 105u);
  for (const KeyCase& k : kKeyboard) {
    SCOPED_TRACE(k.name);
    const Qt::KeyboardModifiers modifiers = k.keypad ? Qt::KeypadModifier : Qt::NoModifier;
    const QKeyEvent byKeycode = Press(k.qtKey, modifiers, k.x11Keycode);
    EXPECT_EQ(VirtualKeyOf(byKeycode, true), k.vk) << "on X11";
    const QKeyEvent byKey = Press(k.qtKey, modifiers);
    EXPECT_EQ(VirtualKeyOf(byKey, false), k.vkByQtKeyAlone != 0 ? k.vkByQtKeyAlone : k.vk)
        << "by the Qt key alone";
  }
}

// What other layouts and Shift make of a key: the key code still names the key; the Qt key alone
// names it by the character's place on the US layout.
TEST(KeyCodes, ShiftedCharactersAndOtherLayoutsKeepTheirKey) {
  struct Case {
    const char* name;
    int qtKey;
    const char* text;  // UTF-8
    uint32_t x11Keycode;
    uint16_t vk;
    uint16_t vkByQtKeyAlone;
  };
  const Case cases[] = {
      {"Shift+1", Qt::Key_Exclam, "!", 10, '1', '1'},
      {"Shift+8", Qt::Key_Asterisk, "*", 17, '8', '8'},
      {"Shift+-", Qt::Key_Underscore, "_", 20, 0xBD, 0xBD},
      {"Shift+=", Qt::Key_Plus, "+", 21, 0xBB, 0xBB},
      {"Shift+/", Qt::Key_Question, "?", 61, 0xBF, 0xBF},
      {"Shift+`", Qt::Key_AsciiTilde, "~", 49, 0xC0, 0xC0},
      {"Shift+\\", Qt::Key_Bar, "|", 51, 0xDC, 0xDC},
      {"Russian Ж", 0x0416, "ж", 47, 0xBA, 0xBA},
      {"Russian Ё", 0x0401, "ё", 49, 0xC0, 0xC0},
      {"Russian Shift+4 types ;", Qt::Key_Semicolon, ";", 13, '4', 0xBA},
      {"Russian . on the / key", Qt::Key_Period, ".", 61, 0xBF, 0xBE},
      {"Russian / on the key beside Shift", Qt::Key_Slash, "/", 94, 0xE2, 0xBF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(VirtualKeyOf(Press(c.qtKey, Qt::NoModifier, c.x11Keycode, text), true), c.vk);
    EXPECT_EQ(VirtualKeyOf(Press(c.qtKey, Qt::NoModifier, 0, text), false), c.vkByQtKeyAlone);
  }
}

// With Num Lock off the keypad's keys are the keys they stand for; on X11 their key codes (which
// are not those of the main block) do not change that.
TEST(KeyCodes, TheKeypadWithNumLockOffGivesTheKeysItStandsFor) {
  struct Case {
    int qtKey;
    uint32_t x11Keycode;
    uint16_t vk;
  };
  const Case cases[] = {
      {Qt::Key_Home, 79, 0x24},   {Qt::Key_Up, 80, 0x26},     {Qt::Key_PageUp, 81, 0x21},
      {Qt::Key_Left, 83, 0x25},   {Qt::Key_Clear, 84, 0x0C},  {Qt::Key_Right, 85, 0x27},
      {Qt::Key_End, 87, 0x23},    {Qt::Key_Down, 88, 0x28},   {Qt::Key_PageDown, 89, 0x22},
      {Qt::Key_Insert, 90, 0x2D}, {Qt::Key_Delete, 91, 0x2E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x11Keycode);
    EXPECT_EQ(VirtualKeyOf(Press(c.qtKey, Qt::KeypadModifier, c.x11Keycode), true), c.vk);
  }
}

// A code the host puts in place of a key becomes the Qt key that gives that code back.
TEST(KeyCodes, EveryCodeButTheIsoKeysTurnsBackIntoItsQtKey) {
  for (const KeyCase& k : kKeyboard) {
    if (k.vkByQtKeyAlone != 0) continue;
    SCOPED_TRACE(k.name);
    const QKeyCombination qt = QtKeyOf(k.vk);
    ASSERT_NE(qt.key(), Qt::Key_unknown);
    EXPECT_EQ(VirtualKeyOf(Press(qt.key(), qt.keyboardModifiers()), false), k.vk);
  }
  EXPECT_EQ(QtKeyOf(0xE2).key(), Qt::Key_unknown);
  EXPECT_EQ(QtKeyOf(0x07).key(), Qt::Key_unknown);
}

}  // namespace
}  // namespace pt
