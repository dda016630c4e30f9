// The incoming form's edit routines: the grey underline of a borderless edit, and the phones
// edit's rule that once it is read-only numbers may still be appended after its fixed part (the
// text it held on entry) but never changed. The key routines act only on a read-only edit; on a
// writable one they leave the key alone, and entry and exit still add and remove the comma.
#pragma once

#include <QWidget>
#include <cstdint>

class QKeyEvent;
class QLineEdit;

namespace pt {

// A grey line one pixel high and as wide as the edit, one pixel below it, in the edit's parent
// (named after the edit with "Underline" appended). Answers the line; nullptr without a parent.
QWidget* AddEditUnderline(QWidget* edit);

// The edit gets the focus: its text trimmed and followed by a separating comma, fixedLength the
// length of the numbers before that comma; the caret at the end, nothing selected.
void PhoneListEnter(QLineEdit* edit, int32_t& fixedLength);

// A key went down (a virtual-key code, see ui/key_codes.h; shift state as ShiftStateOf). In a
// read-only edit Backspace deletes after the fixed part and its comma only, a change of the trimmed
// text sets the modified flag (nothing clears it), and every key is swallowed (key := 0).
void PhoneListKeyDown(QLineEdit* edit, int32_t& fixedLength, uint16_t& key, int32_t shift);

// A character was typed (Windows-1251). A read-only edit inserts it where PhoneListAccepts allows,
// sets the modified flag and moves the caret past it; the character is swallowed (:= 0) always.
void PhoneListKeyPress(QLineEdit* edit, int32_t& fixedLength, char& character);

// The edit is left: trimmed and one trailing comma removed (the modified flag kept);
// fixedLength := the text's length; the caret at the end.
void PhoneListExit(QLineEdit* edit, int32_t& fixedLength);

// A key press on the phones edit as the platform delivers it: PhoneListKeyDown with its key, then
// PhoneListKeyPress with the character it types, if any. True when the event is consumed (the
// edit is read-only); false leaves it to the edit. Give it only the keys that reach the edit: the
// form's own keys (Tab, Enter, Alt accelerators, menu shortcuts) are taken before.
bool PhoneListKeyEvent(QLineEdit* edit, int32_t& fixedLength, QKeyEvent* event);

}  // namespace pt
