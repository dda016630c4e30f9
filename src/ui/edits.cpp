/*
 * Adds assignable handlers to Qt's edit and list box, and translates the module's masks for Qt.
 * Focus events go to Qt first and then to the handler; keys go to the handler first, and Qt sees
 * just those it declines. SetEditMask builds two parallel forms of a mask, Qt's mask string and
 * slots_, one slot per position; SetMaskText and MaskLength rely on slots_, so the mask has to be
 * set before a text is put in.
 */
#include "ui/edits.h"

#include <QKeyEvent>

#include "support/comma_list.h"
#include "ui/qt_text.h"

namespace pt {
namespace {

// Qt's input-mask character of one of the module's mask characters; 0 for a literal.
char QtMaskChar(char kind) {
  // The two alphabets share letters with different meanings: A is a letter or digit here but a
  // letter alone in Qt, so no letter may be passed through untranslated.
  switch (kind) {
    case '0':
      return '9';  // a digit required
    case '9':
      return '0';  // a digit permitted
    case 'L':
      return 'A';
    case 'l':
      return 'a';
    case 'A':
      return 'N';
    case 'a':
      return 'n';
    case 'C':
      return 'X';
    case 'c':
      return 'x';
    case '#':
      return '#';
    default:
      return 0;
  }
}

// Such a character must be escaped when it is a literal, or Qt would read it as an input position
// or a switch and its mask would no longer match slots_.
bool IsQtMaskSpecial(QChar c) {
  return QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\").contains(c);
}

}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

void TEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Running after Qt's handling gives the handler the last word on caret and selection, which Qt
  // changes itself when focus comes by Tab.
  if (OnEnter) OnEnter();
}

void TEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (OnExit) OnExit();
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  if (OnKeyDown && OnKeyDown(event)) {
    event->accept();
    return;
  }
  const QString text = event->text();
  if (upperCase_ && !isReadOnly() && text != text.toUpper()) {
    // Only the text is replaced; key and modifiers stay, so shortcuts still match. The accepted
    // state is copied back because Qt passes an ignored key on to the parent by the original
    // event.
    QKeyEvent upper(event->type(), event->key(), event->modifiers(), text.toUpper(),
                    event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QLineEdit::keyPressEvent(&upper);
    event->setAccepted(upper.isAccepted());
    return;
  }
  QLineEdit::keyPressEvent(event);
}

TMaskEdit::TMaskEdit(QWidget* parent) : TEdit(parent) {}

void TMaskEdit::SetEditMask(std::string_view mask) {
  mask_ = std::string(mask);
  const QString all = FromCp1251(mask);
  // "mask;save literals;blank": the last two fields are optional.
  QString pattern = all;
  // Stays a space when the third field is missing or empty.
  QString blank = QStringLiteral(" ");
  const int first = all.indexOf(QLatin1Char(';'));
  if (first >= 0) {
    pattern = all.left(first);
    const int second = all.indexOf(QLatin1Char(';'), first + 1);
    if (second >= 0 && second + 1 < all.size()) blank = all.mid(second + 1, 1);
  }
  blank_ = blank.at(0);
  // "!99/99/9999;1; " gives ten slots, right alignment and the Qt mask "00.00.0000; ".
  slots_.clear();
  rightAligned_ = false;
  QString qtMask;
  for (int i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('!')) {
      rightAligned_ = true;
      continue;
    }
    if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
      // Case switches go to Qt but take up no position, so they get no slot.
      qtMask += c;
      continue;
    }
    Slot slot;
    QChar literal = c;
    if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
      // The escaped character is consumed here and its kind stays 0, so \0 is a literal zero and
      // not a digit position. A backslash that ends the mask stands for itself.
      literal = pattern.at(++i);
    } else if (c.unicode() < 0x80 && QtMaskChar(static_cast<char>(c.unicode())) != 0) {
      slot.kind = static_cast<char>(c.unicode());
      qtMask += QLatin1Char(QtMaskChar(slot.kind));
      slots_.push_back(slot);
      continue;
    } else if (c == QLatin1Char('/')) {
      literal = QLatin1Char('.');  // the date separator
    }
    slot.literal = literal.unicode();
    if (IsQtMaskSpecial(literal)) qtMask += QLatin1Char('\\');
    qtMask += literal;
    slots_.push_back(slot);
  }
  setInputMask(qtMask + QLatin1Char(';') + blank_);
}

bool TMaskEdit::Accepts(const Slot& slot, QChar c) const {
  switch (slot.kind) {
    case '0':
    case '9':
      // isDigit also takes digits of other scripts, hence the ASCII limit.
      return c.unicode() < 0x80 && c.isDigit();
    case '#':
      return (c.unicode() < 0x80 && c.isDigit()) || c == '+' || c == '-';
    case 'L':
    case 'l':
      return c.isLetter();
    case 'A':
    case 'a':
      return c.isLetterOrNumber();
    default:
      return c.isPrint();
  }
}

void TMaskEdit::SetMaskText(const QString& text) {
  // With the mask "!99/99/9999;1; " the text "1.02.2024" is padded to " 1.02.2024" and fed to Qt
  // as " 1022024"; Qt puts the dots back.
  const int n = MaskLength();
  QString aligned = text;
  if (rightAligned_) {
    if (aligned.size() > n) aligned = aligned.right(n);
    aligned = QString(n - aligned.size(), blank_) + aligned;
  } else {
    aligned = aligned.left(n);
    aligned += QString(n - aligned.size(), blank_);
  }
  // Qt fills the input positions in order from the characters it is given: give it exactly one
  // per input position, the blank where the text has nothing that fits.
  QString feed;
  for (int i = 0; i < n; ++i) {
    const Slot& slot = slots_[static_cast<size_t>(i)];
    // The character in a literal's place is dropped whatever it is, so "01-02-2024" fits a mask
    // with dots too.
    if (slot.literal != 0) continue;
    const QChar c = aligned.at(i);
    feed += c != blank_ && Accepts(slot, c) ? c : blank_;
  }
  setText(feed);
}

QString TMaskEdit::MaskText() const {
  // With an input mask text() leaves out the blanks, which would shift the positions;
  // displayText() keeps them.
  QString text = displayText();
  if (rightAligned_) {
    int i = 0;
    while (i < text.size() && text.at(i) == blank_) ++i;
    // Stripping ends at the first literal, so an unfilled date still returns its dots and the
    // blanks after them.
    text.remove(0, i);
  }
  return text;
}

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {}

std::string TListBox::CommaText() const {
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(count()));
  for (int i = 0; i < count(); ++i) items.push_back(ToCp1251(item(i)->text()));
  return JoinCommaList(items);
}

void TListBox::SetCommaText(std::string_view text) {
  // The old items go first, so the list holds just the entries of the new text, in their order.
  clear();
  for (const std::string& entry : SplitCommaList(text)) addItem(FromCp1251(entry));
}

void TListBox::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  if (OnEnter) OnEnter();
}

void TListBox::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  if (OnExit) OnExit();
}

void TListBox::keyPressEvent(QKeyEvent* event) {
  // The test for an empty handler is needed, since calling an unset std::function throws.
  if (OnKeyDown && OnKeyDown(event)) {
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

}  // namespace pt
