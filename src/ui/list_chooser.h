// The list chooser: a small borderless modal window beside the field that asked, like a drop-down
// list, in which the operator takes one line (ChooseFromList) or marks several
// (ChooseManyFromList). Each call creates a fresh TShowListForm and frees it afterwards. Lines are
// Windows-1251 texts in a monospaced font; a tab in a line is a narrow separator.
#pragma once

#include <QDialog>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ui/keyboard_return.h"

class QListWidget;

namespace pt {

// A line of ChooseManyFromList with its mark: 1 marked, 0 not.
struct tMarkedLine {
  std::string text;
  int32_t mark = 0;
};

// Width rules: 0 or more is a width in pixels; the others keep the design width.
inline constexpr int kWidthOfWidestLine = -1;  // the widest line, plus the border and 10 pixels
inline constexpr int kWidthOfAnchor = -2;
// Height rules: the height always follows the lines; -3 and -4 place the window above the point
// (its bottom 2 pixels above it) when there is an anchor.
inline constexpr int kHeightOfAnchor = -2;
inline constexpr int kHeightAbove = -3;
inline constexpr int kHeightAboveAnchor = -4;

class TShowListForm : public QDialog {
  Q_OBJECT

 public:
  // Hidden and not placed; named "ShowListForm", translated from the language file's section of
  // that name and scaled on screens narrower than 1024 pixels.
  TShowListForm();
  ~TShowListForm() override;

  // Marking several lines: the check list becomes the visible list.
  void UseCheckList();
  // Fills the visible list (empties it for no lines); the height becomes the item height times 3
  // for fewer than 3 lines, else times the number of lines + 1.
  void SetItems(std::span<const std::string> lines);
  // The visible list's selected line, or -1.
  int32_t GetItemIndex() const;
  QListWidget* VisibleList() const;
  int ItemHeight() const { return itemHeight_; }
  // The pixels between tab stops in lbItems.
  int TabDistance() const { return tabDistance_; }

  // Places the window (anchor coordinates, the width and height rules), fills it with the lines
  // and keeps its client area inside the clip control's client area, or inside the screen (see
  // ScreenAreaAt) when there is no clip control.
  void Arrange(QWidget* anchor, int y, int x, int widthRule, int heightRule,
               std::span<const std::string> lines, QWidget* clip);

  QListWidget* lbItems;
  QListWidget* clbItems;
  int32_t FChosenIndex = -1;
  // The form that opened the chooser has the keyboard again before the chooser goes.
  void done(int result) override;

 protected:
  // Key preview: Enter takes the selected line, Esc cancels; a left press in lbItems takes the
  // line under the pointer.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool PreviewKey(QKeyEvent* event);
  void SelectFirstWhenNone();

  int itemHeight_;
  int tabDistance_ = 1;
  bool checkList_ = false;
  tKeyboardReturn keyboardReturn_;
};

// One line of `lines`: (x, y) in the anchor's client coordinates (without an anchor, on the
// screen); the initial line selected when it is within the lines. Answers the line taken, or -1.
int32_t ChooseFromList(QWidget* anchor, int y, int x, int widthRule, int heightRule,
                       std::span<const std::string> lines, int32_t initialIndex,
                       QWidget* clip = nullptr);

// Several lines: marked as their marks say when it opens; on OK the marks become 1 for the
// marked lines and 0 for the others and the answer is true; otherwise they stay as they were.
bool ChooseManyFromList(QWidget* anchor, int y, int x, int widthRule, int heightRule,
                        std::vector<tMarkedLine>& lines, QWidget* clip = nullptr);

// Whether a chooser is open (a form that releases its blank when deactivated asks this first).
bool ListChooserOpen();

}  // namespace pt
