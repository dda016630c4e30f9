// The form's edit controls on Qt's: an edit, a masked edit and a list box that carry their
// event handlers the way the forms assign them (OnEnter, OnExit, OnKeyDown), run after the form's
// key preview and dialog keys and before the control's own handling; an edit may turn what is
// typed into upper case. The masked edit reads the module's masks ("!99/99/9999;1; ").
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QKeyEvent;

namespace pt {

// A key handler answers true when it has taken the key (the control does not see it).
using KeyHandler = std::function<bool(QKeyEvent* event)>;
using NotifyHandler = std::function<void()>;

class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* parent = nullptr);

  // Typed letters become capitals.
  void SetUpperCase(bool upper) { upperCase_ = upper; }
  bool UpperCase() const { return upperCase_; }

  NotifyHandler OnEnter;  // after the control got the focus
  NotifyHandler OnExit;   // after it lost it
  KeyHandler OnKeyDown;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool upperCase_ = false;
};

// A masked edit. The mask is written as "mask;save literals;blank character": in the mask 0 is a
// digit that must be typed, 9 a digit that may be, L/l a letter that must/may be, A/a a letter or
// digit, C/c any character, # a digit or sign, / the date separator (a dot here), : the time
// separator, \ takes the next character literally, ! keeps the text right-aligned (a text longer
// than the mask loses its first characters, a shorter one is preceded by blanks); every other
// character is a literal that stays in the text. Qt's input mask does the typing; this class adds
// what Qt reads differently: a text is put into the mask position by position.
class TMaskEdit : public TEdit {
  Q_OBJECT

 public:
  explicit TMaskEdit(QWidget* parent = nullptr);

  void SetEditMask(std::string_view mask);
  const std::string& EditMask() const { return mask_; }
  // Puts `text` into the mask position by position: a character a position does not take becomes
  // the blank character; literals stay. Clears the modified flag, as any new text does.
  void SetMaskText(const QString& text);
  // The text with its literals and blank characters; with "!" its leading blanks removed.
  QString MaskText() const;
  // The number of positions of the mask.
  int MaskLength() const { return static_cast<int>(slots_.size()); }

 private:
  struct Slot {
    char16_t literal = 0;  // the literal character; 0 for an input position
    char kind = 0;         // the module's mask character of an input position
  };
  bool Accepts(const Slot& slot, QChar c) const;

  std::string mask_;
  std::vector<Slot> slots_;
  bool rightAligned_ = false;
  QChar blank_ = QLatin1Char(' ');
};

class TListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TListBox(QWidget* parent = nullptr);

  // The items as a comma list, and filled from one (Windows-1251).
  std::string CommaText() const;
  void SetCommaText(std::string_view text);

  NotifyHandler OnEnter;
  NotifyHandler OnExit;
  KeyHandler OnKeyDown;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace pt
