/*
 * Shows a frameless modal list at a given spot and hands back the line, or the set of checked
 * lines, that the operator chose. ChooseFromList and ChooseManyFromList each build a form on the
 * stack, let Arrange place, fill and size it, set the starting row or marks, run exec and read the
 * outcome. The form carries two lists over the same area; checkList_ decides which one is in use,
 * so it must be set before the lines go in. Keys and clicks that close the chooser go through
 * done, with FChosenIndex stored first when a line is taken.
 */
#include "ui/list_chooser.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <algorithm>

#include "ui/fonts.h"
#include "ui/host_window.h"
#include "ui/qt_text.h"
#include "ui/screen.h"
#include "ui/translate.h"

namespace pt {
namespace {

constexpr int kDesignWidth = 269;
constexpr int kDesignHeight = 207;
constexpr int kItemHeight = 16;      // pixels at design size
constexpr int kListFontHeight = 13;  // pixels
constexpr int kFormFontSize = 8;     // points
constexpr int kBorderWidth = 0;      // the window has no border of its own
constexpr int kWidestLineMargin = 10;
constexpr int kAboveGap = 2;
constexpr int kMinimumLines = 3;
// The tab stops of lbItems, in dialog units: a tab width of 2, then one stop at 4 divided by
// the horizontal dialog base unit.
constexpr int kTabWidthUnits = 2;
constexpr int kTabStopNumerator = 4;
constexpr int kDialogUnitsPerBase = 4;
constexpr int kScreenDesignWidth = 1024;

// A count rather than a flag: if a second chooser opens while the first is still in exec, closing
// the inner one leaves ListChooserOpen true.
int gOpenChoosers = 0;

// Counts the open choosers.
class ScopedOpenChooser {
 public:
  ScopedOpenChooser() { ++gOpenChoosers; }
  ~ScopedOpenChooser() { --gOpenChoosers; }
  ScopedOpenChooser(const ScopedOpenChooser&) = delete;
  ScopedOpenChooser& operator=(const ScopedOpenChooser&) = delete;
};

// Lines of a fixed height; with a tab distance, the text is drawn with tabs expanded to it.
class TLineDelegate : public QStyledItemDelegate {
 public:
  // A tabDistance of 0 or less leaves the painting to the base class; clbItems is set up that way.
  TLineDelegate(QObject* parent, int height, int tabDistance)
      : QStyledItemDelegate(parent), height_(height), tabDistance_(tabDistance) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(height_);
    return size;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (tabDistance_ <= 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With the text cleared, the style still draws the background and the selection. The text is
    // drawn separately below, because the tab distance can only be given through textOption.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : nullptr;
    if (style != nullptr) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    painter->save();
    painter->setFont(opt.font);
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    // The Normal colour group is named outright, so the text keeps its active colour even while
    // the window is inactive.
    painter->setPen(
        opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
    textOption.setWrapMode(QTextOption::NoWrap);
    textOption.setTabStopDistance(tabDistance_);
    painter->drawText(QRectF(opt.rect.adjusted(2, 0, -2, 0)), text, textOption);
    painter->restore();
  }

 private:
  int height_;
  int tabDistance_;
};

QListWidget* MakeList(QWidget* form, const QString& name, const QFont& font) {
  auto* list = new QListWidget(form);
  list->setObjectName(name);
  list->setFont(font);
  QPalette palette = list->palette();
  palette.setColor(QPalette::Base, Qt::white);
  list->setPalette(palette);
  list->setFrameShape(QFrame::Box);  // flat
  list->setLineWidth(1);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  // Long lines are cut at the edge, with neither an ellipsis nor a horizontal scroll bar; the
  // kWidthOfWidestLine rule is what makes room for them.
  list->setTextElideMode(Qt::ElideNone);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setGeometry(0, 0, kDesignWidth, kDesignHeight);
  return list;
}

// Uses the full screen geometry, so the list may also cover a task bar. A point that lies on no
// screen falls back to the primary one.
QRect ScreenAreaAt(const QPoint& point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry() : QRect(0, 0, ScreenWidth(), ScreenHeight());
}

}  // namespace

TShowListForm::TShowListForm() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
  // Comes before the fonts below are made, so that the family names they ask for already have
  // their substitutes.
  InstallFontSubstitutions();
  setObjectName(QStringLiteral("ShowListForm"));
  // Has to happen before the form is shown, since the transient parent is set on the show event.
  BelongToHostWindow(this);
  setModal(true);
  QFont formFont(QStringLiteral("MS Sans Serif"));
  formFont.setPointSize(kFormFontSize);
  setFont(formFont);
  resize(kDesignWidth, kDesignHeight);

  QFont listFont(QStringLiteral("Courier New"));
  listFont.setStyleHint(QFont::TypeWriter);
  listFont.setPixelSize(kListFontHeight);
  lbItems = MakeList(this, QStringLiteral("lbItems"), listFont);
  clbItems = MakeList(this, QStringLiteral("clbItems"), listFont);
  clbItems->hide();

  TranslateForm(this);
  itemHeight_ = kItemHeight;
  if (ScaleForScreen(this)) {
    const int width = ScreenWidth();
    // Adding half the divisor rounds to the nearest pixel: at a width of 1366, (16 * 1366 + 512) /
    // 1024 gives 21. The minimum of 1 keeps a line from vanishing on a tiny screen.
    itemHeight_ = std::max(1, (kItemHeight * width + kScreenDesignWidth / 2) / kScreenDesignWidth);
  }
  const int baseUnit = std::max(1, QFontMetrics(font()).averageCharWidth());
  const int stopUnits = kTabStopNumerator / baseUnit;
  // With an average character 6 pixels wide, 4 / 6 is 0 in integers, so the 2 units apply and 2 *
  // 6 / 4 gives 3 pixels. The result must stay at 1 or more, because 0 would turn off the tab
  // drawing in TLineDelegate.
  tabDistance_ =
      std::max(1, (stopUnits > 0 ? stopUnits : kTabWidthUnits) * baseUnit / kDialogUnitsPerBase);
  lbItems->setItemDelegate(new TLineDelegate(lbItems, itemHeight_, tabDistance_));
  clbItems->setItemDelegate(new TLineDelegate(clbItems, itemHeight_, 0));
  // Both objects are watched because key presses arrive at the list itself, while mouse presses
  // arrive at its viewport.
  for (QListWidget* list : {lbItems, clbItems}) {
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
  }
}

TShowListForm::~TShowListForm() = default;

// Call this before Arrange or SetItems: they fill whichever list VisibleList returns, and items
// get their check boxes only when checkList_ is already set.
void TShowListForm::UseCheckList() {
  checkList_ = true;
  lbItems->hide();
  clbItems->setGeometry(rect());
  clbItems->show();
}

QListWidget* TShowListForm::VisibleList() const {
  return checkList_ ? clbItems : lbItems;
}

void TShowListForm::SetItems(std::span<const std::string> lines) {
  QListWidget* list = VisibleList();
  list->clear();
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) texts.append(FromCp1251(line));
  list->addItems(texts);
  if (checkList_) {
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  }
  const int count = static_cast<int>(lines.size());
  // Two lines at 16 pixels give the minimum of 3 * 16 = 48; three lines give 4 * 16 = 64, as one
  // spare line is added from there on.
  resize(width(), itemHeight_ * (count < kMinimumLines ? kMinimumLines : count + 1));
}

int32_t TShowListForm::GetItemIndex() const {
  const QListWidget* list = VisibleList();
  const QListWidgetItem* item = list->currentItem();
  // A list can have a current row that is not selected; that counts as no choice, the same as an
  // empty list.
  return item != nullptr && item->isSelected() ? list->currentRow() : -1;
}

// Note that y comes before x. The order of steps matters: SetItems sets the height from the number
// of lines, the move above the point needs that height, and the clipping comes last so that it
// acts on the final rectangle.
void TShowListForm::Arrange(QWidget* anchor, int y, int x, int widthRule, int heightRule,
                            std::span<const std::string> lines, QWidget* clip) {
  // The coordinates are relative to the anchor, or to the screen when there is none.
  const QPoint point = anchor != nullptr ? anchor->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  QRect r(point, size());
  // A rule of 0 or more is a size in pixels; the named rules are reached only below 0. An anchor
  // rule without an anchor keeps the size the form has.
  if (widthRule >= 0) {
    r.setWidth(widthRule);
  } else if (widthRule == kWidthOfAnchor && anchor != nullptr) {
    r.setWidth(anchor->width());
  }
  if (heightRule >= 0) {
    r.setHeight(heightRule);
  } else if ((heightRule == kHeightOfAnchor || heightRule == kHeightAboveAnchor) &&
             anchor != nullptr) {
    r.setHeight(anchor->height());
  }
  setGeometry(r);

  SetItems(lines);
  // Read back because SetItems has just resized the window.
  r = geometry();
  if ((heightRule == kHeightAbove || heightRule == kHeightAboveAnchor) && anchor != nullptr) {
    // A point at 300 and a height of 80 put the top at 300 - 82 = 218, which leaves 2 free pixels
    // between the list and the point.
    r.moveTop(r.top() - (r.height() + kAboveGap));
  }
  if (widthRule == kWidthOfWidestLine) {
    const QFontMetrics metrics(lbItems->font());
    // In a monospaced font the longest line without tabs is the widest of them.
    const bool fixedPitch = QFontInfo(lbItems->font()).fixedPitch();
    int widest = 0;
    size_t longest = 0;
    const std::string* longestLine = nullptr;
    for (const std::string& line : lines) {
      if (line.find('\t') != std::string::npos) {
        // A line with tabs is measured on its own, since its width depends on where the tab stops
        // fall and not on its length.
        widest = std::max(
            widest,
            metrics.size(Qt::TextSingleLine | Qt::TextExpandTabs, FromCp1251(line), tabDistance_)
                .width());
      } else if (!fixedPitch) {
        widest = std::max(widest, metrics.horizontalAdvance(FromCp1251(line)));
      } else if (longestLine == nullptr || line.size() > longest) {
        longest = line.size();
        longestLine = &line;
      }
    }
    if (longestLine != nullptr) {
      widest = std::max(widest, metrics.horizontalAdvance(FromCp1251(*longestLine)));
    }
    r.setWidth(widest + 2 * kBorderWidth + kWidestLineMargin);
  }

  // The window has no border: its client area is the window.
  const QRect area =
      clip != nullptr ? QRect(clip->mapToGlobal(QPoint(0, 0)), clip->size()) : ScreenAreaAt(point);
  // Each edge is pulled in by itself, so the window is cut down rather than moved: with the area
  // ending at 767, a list reaching 800 loses its lowest 33 pixels and scrolls instead.
  if (r.top() < area.top()) r.setTop(area.top());
  if (r.left() < area.left()) r.setLeft(area.left());
  if (r.bottom() > area.bottom()) r.setBottom(area.bottom());
  if (r.right() > area.right()) r.setRight(area.right());
  setGeometry(r);
}

// Answers true when the key closed the chooser. The event filter calls it first, so that the list
// does not act on Enter or Escape itself; keyPressEvent covers keys that reach the form.
bool TShowListForm::PreviewKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      FChosenIndex = GetItemIndex();
      // Enter with no selected line counts as a cancel, in the check list as well.
      done(FChosenIndex >= 0 ? QDialog::Accepted : QDialog::Rejected);
      return true;
    case Qt::Key_Escape:
      done(QDialog::Rejected);
      return true;
    default:
      return false;
  }
}

bool TShowListForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == lbItems || watched == clbItems)) {
    return PreviewKey(static_cast<QKeyEvent*>(event));
  }
  // Only the plain list closes on a click; in the check list a click must reach the item so that
  // its box can be toggled.
  if (watched == lbItems->viewport() && !checkList_ &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const QModelIndex index = lbItems->indexAt(mouse->position().toPoint());
      // A click below the last line leaves the current row alone, and that row is then the one
      // chosen. In an empty list the index is -1, which the caller sees as no choice.
      if (index.isValid()) lbItems->setCurrentRow(index.row());
      FChosenIndex = GetItemIndex();
      done(QDialog::Accepted);
    }
    // Presses of the other buttons are swallowed too, so they do not move the selection.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TShowListForm::keyPressEvent(QKeyEvent* event) {
  if (!PreviewKey(event)) QDialog::keyPressEvent(event);
}

void TShowListForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Must come before activateWindow, after which the chooser itself could be the active window and
  // the earlier one would not be noted.
  keyboardReturn_.Remember(this);
  activateWindow();
  VisibleList()->setFocus(Qt::ActiveWindowFocusReason);
  SelectFirstWhenNone();
}

void TShowListForm::done(int result) {
  // The form that opened the chooser has the keyboard again before the chooser goes.
  keyboardReturn_.HandBack();
  QDialog::done(result);
}

void TShowListForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) SelectFirstWhenNone();
}

void TShowListForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  lbItems->setGeometry(rect());
  clbItems->setGeometry(rect());
}

void TShowListForm::SelectFirstWhenNone() {
  QListWidget* list = VisibleList();
  // A row already selected, such as the one from initialIndex, is kept.
  if (list->count() > 0 && GetItemIndex() < 0) list->setCurrentRow(0);
}

int32_t ChooseFromList(QWidget* anchor, int y, int x, int widthRule, int heightRule,
                       std::span<const std::string> lines, int32_t initialIndex, QWidget* clip) {
  TShowListForm form;
  form.Arrange(anchor, y, x, widthRule, heightRule, lines, clip);
  // An index out of range, for example -1, sets no row here; the first line is then selected as
  // the form shows.
  if (initialIndex >= 0 && static_cast<size_t>(initialIndex) < lines.size()) {
    form.lbItems->setCurrentRow(initialIndex);
  }
  const ScopedOpenChooser open;
  return form.exec() == QDialog::Accepted ? form.FChosenIndex : -1;
}

// The marks in `lines` are both input and output; after a cancel they are left untouched.
bool ChooseManyFromList(QWidget* anchor, int y, int x, int widthRule, int heightRule,
                        std::vector<tMarkedLine>& lines, QWidget* clip) {
  TShowListForm form;
  form.UseCheckList();
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const tMarkedLine& line : lines) texts.push_back(line.text);
  form.Arrange(anchor, y, x, widthRule, heightRule, texts, clip);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Items and lines share their order, so the same index serves both. Any mark other than 1
    // starts unchecked, and accepting writes it back as 0 or 1.
    form.clbItems->item(static_cast<int>(i))
        ->setCheckState(lines[i].mark == 1 ? Qt::Checked : Qt::Unchecked);
  }
  const ScopedOpenChooser open;
  if (form.exec() != QDialog::Accepted) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i].mark = form.clbItems->item(static_cast<int>(i))->checkState() == Qt::Checked ? 1 : 0;
  }
  return true;
}

bool ListChooserOpen() {
  return gOpenChoosers > 0;
}

}  // namespace pt
