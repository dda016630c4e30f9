// Keys as the host knows them: Windows virtual-key codes and the shift-state bits of REQ_KEY
// (1 Shift, 2 Alt, 4 Ctrl, 8/16/32 left/right/middle mouse button, 64 double click), from and
// to Qt's keys. Every key of a 105-key keyboard has its code; letters of the Russian layout map
// to the keys they lie on.
#pragma once

#include <QKeyEvent>
#include <cstdint>

namespace pt {

inline constexpr uint16_t kVkBack = 0x08, kVkTab = 0x09, kVkClear = 0x0C, kVkReturn = 0x0D,
                          kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkPause = 0x13,
                          kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21,
                          kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25,
                          kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkSnapshot = 0x2C,
                          kVkInsert = 0x2D, kVkDelete = 0x2E, kVkLWin = 0x5B, kVkRWin = 0x5C,
                          kVkApps = 0x5D, kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B,
                          kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkF1 = 0x70,
                          kVkF24 = 0x87, kVkNumLock = 0x90, kVkScroll = 0x91, kVkOem1 = 0xBA,
                          kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD,
                          kVkOemPeriod = 0xBE, kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB,
                          kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE, kVkOem102 = 0xE2;

// True when key events carry X11 key codes (the xcb platform).
bool X11Keycodes();
// The virtual-key code of a key of the main block by its X11 key code; 0 for any other key.
uint16_t VirtualKeyOfX11Keycode(uint32_t keycode);
// The virtual-key code of a Qt key event; 0 when it has none. The keypad's keys are told by the
// keypad modifier; with `x11Keycodes` a key of the main block is told by its key code, whatever
// the layout, else by the character the US layout gives it (shifted or not).
uint16_t VirtualKeyOf(const QKeyEvent& event, bool x11Keycodes = X11Keycodes());
// The Qt key (with the keypad modifier for the keypad's own codes) of a virtual-key code;
// Qt::Key_unknown when there is none.
QKeyCombination QtKeyOf(uint16_t virtualKey);
// The shift state of the modifiers and mouse buttons held.
int32_t ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

}  // namespace pt
