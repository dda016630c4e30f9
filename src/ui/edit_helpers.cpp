/*
 * Draws the line under a borderless edit and runs the append-only editing of a phone list.
 * PhoneListEnter and PhoneListExit bracket one stay in the edit: entry passes the caller's
 * fixedLength on to be set, the key routines test each change against it, and exit sets it again
 * from the text that remains. The list rules work on Windows-1251 strings, so the text is
 * converted on its way out of the edit and back. A permitted key lifts the read-only state just
 * for its own change.
 */
#include "ui/edit_helpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <string>

#include "support/cp1251.h"
#include "support/phone_list.h"
#include "ui/key_codes.h"
#include "ui/qt_text.h"

namespace pt {
namespace {

const QColor kUnderlineColour(128, 128, 128);
constexpr int kPastSelection = 100;  // characters kept after an inserted one

// The caret as the edit reports it: the start of the selection when there is one.
int32_t CaretOf(const QLineEdit* edit) {
  return static_cast<int32_t>(edit->hasSelectedText() ? edit->selectionStart()
                                                      : edit->cursorPosition());
}

// Equals the caret when nothing is selected, so a typed character then replaces nothing.
int SelectionEnd(const QLineEdit* edit) {
  return edit->hasSelectedText() ? edit->selectionStart() + edit->selectedText().size()
                                 : edit->cursorPosition();
}

std::string TrimmedText(const QLineEdit* edit) {
  return Trim(ToCp1251(edit->text()));
}

// QLineEdit::setText clears the modified flag; without the restore, tidying the text on entry or
// exit would lose the mark of an earlier change.
void SetTextKeepingModified(QLineEdit* edit, const QString& text) {
  const bool modified = edit->isModified();
  edit->setText(text);
  edit->setModified(modified);
}

}  // namespace

QWidget* AddEditUnderline(QWidget* edit) {
  if (edit == nullptr || edit->parentWidget() == nullptr) return nullptr;
  auto* line = new QWidget(edit->parentWidget());
  line->setObjectName(edit->objectName() + QStringLiteral("Underline"));
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, kUnderlineColour);
  line->setPalette(palette);
  line->setAutoFillBackground(true);
  // The geometry is copied once, so a later move of the edit does not move the line. An edit at
  // top 10 with height 20 gets its line at 31.
  const QRect r = edit->geometry();
  line->setGeometry(r.left(), r.top() + r.height() + 1, r.width(), 1);
  // isHidden, unlike isVisible, stays false while just the parent is not shown yet, so the line
  // appears together with the form.
  line->setVisible(!edit->isHidden());
  return line;
}

void PhoneListEnter(QLineEdit* edit, int32_t& fixedLength) {
  if (edit == nullptr) return;
  const std::string text = PhoneListEntered(ToCp1251(edit->text()), fixedLength);
  SetTextKeepingModified(edit, FromCp1251(text));
  edit->deselect();
  edit->end(false);
}

void PhoneListKeyDown(QLineEdit* edit, int32_t& fixedLength, uint16_t& key, int32_t shift) {
  if (edit == nullptr || key == 0 || !edit->isReadOnly()) return;
  const std::string before = TrimmedText(edit);
  // With a selection the rule is given its start, and backspace removes the whole selection.
  if (key == kVkBack && PhoneListDeletes(CaretOf(edit), fixedLength)) {
    edit->setReadOnly(false);
    edit->backspace();
    edit->setReadOnly(true);
  }
  // A change sets the modified flag; a key that changed nothing leaves it as it was, so numbers
  // appended before an arrow key or a refused character are still stored when the edit is left.
  if (TrimmedText(edit) != before) edit->setModified(true);
  key = 0;
}

void PhoneListKeyPress(QLineEdit* edit, int32_t& fixedLength, char& character) {
  if (edit == nullptr || character == 0 || !edit->isReadOnly()) return;
  const int32_t p = CaretOf(edit);
  if (PhoneListAccepts(p, fixedLength, character)) {
    const QString text = edit->text();
    // The selection is replaced: in "123,45" with "45" selected, an accepted 6 gives "123," + "6"
    // + "", and the caret goes to 5.
    const QString after = text.mid(SelectionEnd(edit)).left(kPastSelection);
    edit->setReadOnly(false);
    edit->setText(text.left(p) + FromCp1251(std::string_view(&character, 1)) + after);
    // This and the caret must follow setText, which clears the flag and moves the caret to the
    // end.
    edit->setModified(true);
    edit->setCursorPosition(p + 1);
    edit->setReadOnly(true);
  }
  character = 0;
}

void PhoneListExit(QLineEdit* edit, int32_t& fixedLength) {
  if (edit == nullptr) return;
  const std::string current = ToCp1251(edit->text());
  const std::string text = PhoneListLeft(current);
  if (text != current) SetTextKeepingModified(edit, FromCp1251(text));
  fixedLength = static_cast<int32_t>(edit->text().size());
  edit->end(false);
}

bool PhoneListKeyEvent(QLineEdit* edit, int32_t& fixedLength, QKeyEvent* event) {
  if (edit == nullptr || event == nullptr || !edit->isReadOnly()) return false;
  uint16_t key = VirtualKeyOf(*event);
  PhoneListKeyDown(edit, fixedLength, key, ShiftStateOf(event->modifiers()));
  const QString typed = event->text();
  // Keys that type nothing or several characters end here; they are consumed all the same.
  if (typed.size() == 1 && edit->isReadOnly()) {
    std::string bytes = ToCp1251(typed);
    char character = bytes.empty() ? '\0' : bytes[0];
    // A character the code page has no byte for is typed as nothing.
    if (bytes == "?" && typed != QStringLiteral("?")) character = '\0';
    PhoneListKeyPress(edit, fixedLength, character);
  }
  return true;
}

}  // namespace pt
