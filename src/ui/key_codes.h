// Keys as the host knows them: Windows virtual-key codes and the shift-state bits of REQ_KEY
// (1 Shift, 2 Alt, 4 Ctrl, 8/16/32 left/right/middle mouse button, 64 double click), from and
// to Qt's keys. Letters of the Russian layout map to the keys they lie on.
#pragma once

#include <QKeyEvent>
#include <cstdint>

namespace pt {

inline constexpr uint16_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10,
                          kVkControl = 0x11, kVkMenu = 0x12, kVkPause = 0x13, kVkEscape = 0x1B,
                          kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23,
                          kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
                          kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E, kVkApps = 0x5D,
                          kVkF1 = 0x70, kVkF24 = 0x87;

// The virtual-key code of a Qt key event; 0 when it has none.
uint16_t VirtualKeyOf(const QKeyEvent& event);
// The Qt key of a virtual-key code; Qt::Key_unknown when there is none.
Qt::Key QtKeyOf(uint16_t virtualKey);
// The shift state of the modifiers and mouse buttons held.
int32_t ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

}  // namespace pt
