// The list chooser on real windows of the offscreen platform: its height from the lines, its
// placement by the width and height rules, its clipping to a control and to the screen, and the
// keys and clicks that answer it, typed from inside its modal loop.
#include "ui/list_chooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "ui/screen.h"

namespace pt {
namespace {

// Checks where the chooser appears and what it answers. The placement tests mostly call Arrange on
// a form that is not shown and compare its geometry. The answering tests first queue their keys or
// clicks with WhenOpen and then call ChooseFromList or ChooseManyFromList, which blocks in a modal
// loop until the form closes; that loop is what runs the queued work. A flag set by the queued
// work proves that it ran. The pixel numbers hold for a screen width of 1024, which the fixture
// sets.
std::vector<std::string> Lines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

QRect Screen() {
  return QGuiApplication::primaryScreen()->geometry();
}

// Null when no modal window is open or when the open one is of another type; WhenOpen reports
// either as a failure.
TShowListForm* OpenChooser() {
  return qobject_cast<TShowListForm*>(QApplication::activeModalWidget());
}

// Runs `operate` on the open chooser from inside its modal loop.
void WhenOpen(std::function<void(TShowListForm*)> operate, bool* ran) {
  // A zero timer fires only once an event loop runs, so this must be called before the blocking
  // chooser call. The callback is copied into the timer, but what it captures by reference, and
  // the flag, must live until the chooser returns.
  QTimer::singleShot(0, [operate, ran] {
    TShowListForm* form = OpenChooser();
    if (form == nullptr) {
      ADD_FAILURE() << "no chooser open";
      return;
    }
    *ran = true;
    operate(form);
    // If the keys did not close the form, it is rejected here; otherwise the modal loop would go
    // on and the test would hang.
    if (form->isVisible()) form->done(QDialog::Rejected);
  });
}

// A window with a field to anchor the chooser to.
class ChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.setGeometry(100, 80, 400, 300);
    edit_ = new QLineEdit(&window_);
    edit_->setGeometry(20, 30, 160, 18);
    window_.show();
    // Positions on the screen are read from the edit afterwards, so the window has to be really
    // shown first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  QPoint Global(int x, int y) const { return edit_->mapToGlobal(QPoint(x, y)); }

  // Declared before the widgets so that the width is in force while they are built. At 1024 the
  // form keeps its design size of 269 × 207 and lines of 16 pixels.
  ScopedScreenWidth designScreen_{1024};
  QWidget window_;
  QLineEdit* edit_ = nullptr;
};

// The form holds both lists and shows one at a time. It is not shown itself, so isVisible would be
// false for both; isVisibleTo asks whether a list would appear along with the form.
TEST_F(ChooserTest, ComponentsAndFont) {
  TShowListForm form;
  EXPECT_EQ(form.objectName(), QStringLiteral("ShowListForm"));
  EXPECT_EQ(form.lbItems->objectName(), QStringLiteral("lbItems"));
  EXPECT_EQ(form.clbItems->objectName(), QStringLiteral("clbItems"));
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(form.size(), QSize(269, 207));
  EXPECT_EQ(form.VisibleList(), form.lbItems);
  EXPECT_FALSE(form.clbItems->isVisibleTo(&form));
  EXPECT_TRUE(QFontInfo(form.lbItems->font()).fixedPitch());
  EXPECT_EQ(form.lbItems->font().pixelSize(), 13);
  form.UseCheckList();
  EXPECT_EQ(form.VisibleList(), form.clbItems);
  EXPECT_FALSE(form.lbItems->isVisibleTo(&form));
  EXPECT_TRUE(form.clbItems->isVisibleTo(&form));
}

TEST_F(ChooserTest, HeightFollowsTheLines) {
  struct Case {
    int lines;
    int height;
  };
  // The height is one line more than the text needs, with at least two lines counted: 0 to 2 lines
  // give 3 × 16 = 48, and 5 lines give 6 × 16 = 96.
  const Case cases[] = {{0, 48}, {1, 48}, {2, 48}, {3, 64}, {5, 96}, {20, 336}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TShowListForm form;
    form.SetItems(Lines(c.lines));
    EXPECT_EQ(form.height(), c.height);
    EXPECT_EQ(form.lbItems->count(), c.lines);
    // An empty list has no row 0 to measure.
    if (c.lines > 0) {
      EXPECT_EQ(form.lbItems->sizeHintForRow(0), 16);
    }
  }
}

TEST_F(ChooserTest, ScaledOnANarrowScreen) {
  const ScopedScreenWidth narrow(800);
  TShowListForm form;
  // Sizes scale by 800 / 1024 and are rounded: 269 gives 210.2 and so 210, 207 gives 161.7 and so
  // 162, and a line of 16 gives 12.5 and so 13.
  EXPECT_EQ(form.size(), QSize(210, 162));
  EXPECT_EQ(form.ItemHeight(), 13);
  form.SetItems(Lines(5));
  EXPECT_EQ(form.height(), 6 * 13);
}

TEST_F(ChooserTest, PlacementByTheRules) {
  const int h = edit_->height();
  const int w = edit_->width();
  struct Case {
    const char* name;
    int y, x, widthRule, heightRule, lines;
    QRect expected;  // relative to the edit's top left corner on the screen
  };
  // The height comes from the lines whatever the height rule says: 500 still gives 96 for 5 lines.
  // An unknown negative width rule falls back to 269. The two rules for above put the bottom 2
  // pixels over the point, so 3 lines at y 0 start at -64 - 2 = -66.
  const Case cases[] = {
      {"below, anchor's width", h, 0, kWidthOfAnchor, 0, 2, QRect(0, h, w, 48)},
      {"fixed width, height by lines", h, 10, 150, 500, 5, QRect(10, h, 150, 96)},
      {"other width rule: design width", 0, 0, -5, -1, 3, QRect(0, 0, 269, 64)},
      {"anchor's height replaced", 0, 0, 200, kHeightOfAnchor, 5, QRect(0, 0, 200, 96)},
      {"above", 0, 0, kWidthOfAnchor, kHeightAbove, 3, QRect(0, -64 - 2, w, 64)},
      {"above, anchor's height", 0, 0, 120, kHeightAboveAnchor, 5, QRect(0, -96 - 2, 120, 96)},
  };
  const QPoint origin = Global(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TShowListForm form;
    form.Arrange(edit_, c.y, c.x, c.widthRule, c.heightRule, Lines(c.lines), nullptr);
    EXPECT_EQ(form.geometry(), c.expected.translated(origin));
  }
}

TEST_F(ChooserTest, AboveEndsTwoPixelsAboveThePoint) {
  TShowListForm form;
  form.Arrange(edit_, 5, 0, kWidthOfAnchor, kHeightAbove, Lines(4), nullptr);
  // With y 5 and 4 lines the height is 80 and the top lies at 5 - 80 - 2 = -77 from the edit, so
  // the form ends at 3.
  EXPECT_EQ(form.geometry().top() + form.height(), Global(0, 5).y() - 2);
}

TEST_F(ChooserTest, WithoutAnAnchorThePointIsOnTheScreen) {
  TShowListForm form;
  // The vertical coordinate comes first in the arguments: 40, 30 puts the corner at x 30, y 40.
  form.Arrange(nullptr, 40, 30, kWidthOfAnchor, kHeightAbove, Lines(2), nullptr);
  EXPECT_EQ(form.geometry(), QRect(30, 40, 269, 48)) << "no anchor: no anchor width, not above";
}

TEST_F(ChooserTest, WidthOfTheWidestLine) {
  const std::vector<std::string> lines = {std::string(10, 'x'), std::string(30, 'y'), "z"};
  TShowListForm form;
  form.Arrange(edit_, 0, 0, kWidthOfWidestLine, 0, lines, nullptr);
  const QFontMetrics metrics(form.lbItems->font());
  // The font has a fixed pitch, so the line of 30 characters is the widest; 10 pixels are added
  // around it.
  EXPECT_EQ(form.width(), metrics.horizontalAdvance(QString(30, QLatin1Char('y'))) + 10);
}

TEST_F(ChooserTest, TabIsANarrowSeparator) {
  TShowListForm form;
  form.Arrange(edit_, 0, 0, kWidthOfWidestLine, 0, {{"ab\tcd"}}, nullptr);
  const QFontMetrics metrics(form.lbItems->font());
  const int oneChar = metrics.horizontalAdvance(QLatin1Char('a'));
  // Four letters and the tab must fit between four and five character widths, so a tab takes at
  // most one character instead of jumping to a distant tab stop.
  EXPECT_GE(form.width(), 4 * oneChar + 10);
  EXPECT_LE(form.width(), 5 * oneChar + 10);
}

TEST_F(ChooserTest, ClippedToTheClipControl) {
  // The clip control: the window's client area from (10, 10), 300 × 200.
  auto* clip = new QWidget(&window_);
  // The control serves as anchor and as clip, so the points count from its own corner. It need not
  // be visible, since its position and size are all that is used.
  clip->setGeometry(10, 10, 300, 200);
  const QRect area(clip->mapToGlobal(QPoint(0, 0)), clip->size());
  struct Case {
    const char* name;
    QPoint at;  // in the clip control
    int width, lines;
    QRect expected;  // in the clip control
  };
  // The result is the part of the wanted rectangle that lies inside the control. Five lines want
  // 96 pixels: at y -30 the upper 30 are cut, leaving 66 from y 0, and at y 180 only 20 remain of
  // the 200. A width of 100 at x -40 leaves 60.
  const Case cases[] = {
      {"inside", {20, 20}, 100, 2, {20, 20, 100, 48}},
      {"beyond the bottom: shortened, not moved", {20, 180}, 100, 5, {20, 180, 100, 20}},
      {"beyond the right: narrowed", {250, 20}, 100, 2, {250, 20, 50, 48}},
      {"above the top: shortened and moved down", {20, -30}, 100, 5, {20, 0, 100, 66}},
      {"left of it: narrowed and moved right", {-40, 20}, 100, 2, {0, 20, 60, 48}},
      {"beyond both corners", {-10, -10}, 400, 20, {0, 0, 300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TShowListForm form;
    form.Arrange(clip, c.at.y(), c.at.x(), c.width, 0, Lines(c.lines), clip);
    EXPECT_EQ(form.geometry(), c.expected.translated(area.topLeft()));
  }
}

TEST_F(ChooserTest, ClippedAtTheScreensBottomAndRightEdges) {
  const QRect screen = Screen();
  struct Case {
    const char* name;
    QPoint at;  // on the screen, from its bottom right corner
    int width, lines;
    QSize expected;
  };
  const Case cases[] = {
      {"bottom", {-300, -100}, 200, 20, {200, 100}},
      {"right", {-150, -400}, 200, 2, {150, 48}},
      {"both", {-50, -30}, 200, 20, {50, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // QRect::bottomRight is the last pixel inside the screen, so (1, 1) is added to reach the
    // corner just outside. An offset of (-50, -30) then leaves exactly 50 × 30 pixels.
    const QPoint at = screen.bottomRight() + QPoint(1, 1) + c.at;
    bool ran = false;
    QRect shown;
    WhenOpen(
        [&](TShowListForm* form) {
          shown = form->geometry();
          QTest::keyClick(form->lbItems, Qt::Key_Escape);
        },
        &ran);
    EXPECT_EQ(ChooseFromList(nullptr, at.y(), at.x(), c.width, 0, Lines(c.lines), -1), -1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(shown, QRect(at, c.expected)) << "the top left corner stays";
    // The unclipped height is 16 × (lines + 1), which holds here because the cases have at least 2
    // lines. In the "right" case the bottom is therefore 47 pixels below the top and does not
    // touch the screen's edge.
    EXPECT_EQ(shown.bottom(), std::min(screen.bottom(), at.y() + 16 * (c.lines + 1) - 1));
  }
}

TEST_F(ChooserTest, KeysAndClicksThatAnswer) {
  struct Case {
    const char* name;
    int lines;
    int initial;
    std::function<void(TShowListForm*)> operate;
    int32_t chosen;
  };
  const auto key = [](Qt::Key k) {
    return [k](TShowListForm* form) { QTest::keyClick(form->lbItems, k); };
  };
  // The row's rectangle is in viewport coordinates, so the click goes to the viewport and not to
  // the list itself.
  const auto clickLine = [](int row, Qt::MouseButton button) {
    return [row, button](TShowListForm* form) {
      QListWidget* list = form->lbItems;
      const QRect r = list->visualItemRect(list->item(row));
      QTest::mouseClick(list->viewport(), button, {}, r.center());
    };
  };
  // With 5 lines the valid initial lines are 0 to 4, so both -1 and 5 select the first. The arrows
  // start at 1 and pass 2 and 3 back to 2. An answer of -1 means that no line was chosen.
  const Case cases[] = {
      {"Enter takes the initial line", 5, 3, key(Qt::Key_Return), 3},
      {"Enter without an initial line takes the first", 5, -1, key(Qt::Key_Enter), 0},
      {"an initial line outside the lines selects the first", 5, 5, key(Qt::Key_Return), 0},
      {"Esc cancels", 5, 2, key(Qt::Key_Escape), -1},
      {"an empty list: Enter cancels", 0, 0, key(Qt::Key_Return), -1},
      {"arrows move the line", 5, 1,
       [](TShowListForm* form) {
         QTest::keyClick(form->lbItems, Qt::Key_Down);
         QTest::keyClick(form->lbItems, Qt::Key_Down);
         QTest::keyClick(form->lbItems, Qt::Key_Up);
         QTest::keyClick(form->lbItems, Qt::Key_Return);
       },
       2},
      {"End, then Enter", 7, 0,
       [](TShowListForm* form) {
         QTest::keyClick(form->lbItems, Qt::Key_End);
         QTest::keyClick(form->lbItems, Qt::Key_Return);
       },
       6},
      {"a left click takes the line under the pointer", 5, 0, clickLine(4, Qt::LeftButton), 4},
      {"a right click does nothing", 5, 0,
       [clickLine](TShowListForm* form) {
         clickLine(3, Qt::RightButton)(form);
         EXPECT_TRUE(form->isVisible());
         EXPECT_EQ(form->GetItemIndex(), 0);
         QTest::keyClick(form->lbItems, Qt::Key_Return);
       },
       0},
      {"a left click below the lines of an empty list", 0, -1,
       [](TShowListForm* form) {
         QTest::mouseClick(form->lbItems->viewport(), Qt::LeftButton, {}, QPoint(10, 30));
         // The click closes the form as accepted although no line was hit, so the chosen index,
         // not the dialog result, tells whether there is a choice.
         EXPECT_EQ(form->FChosenIndex, -1);
         EXPECT_EQ(form->result(), QDialog::Accepted);
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ran = false;
    WhenOpen(
        [&](TShowListForm* form) {
          EXPECT_TRUE(ListChooserOpen());
          EXPECT_EQ(form->focusWidget(), form->lbItems);
          c.operate(form);
          // Checked before WhenOpen rejects a form that is still open, so this proves that the
          // case's own key or click closed it.
          EXPECT_FALSE(form->isVisible()) << "answered";
        },
        &ran);
    EXPECT_EQ(
        ChooseFromList(edit_, edit_->height(), 0, kWidthOfAnchor, 0, Lines(c.lines), c.initial),
        c.chosen);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ListChooserOpen());
  }
}

TEST_F(ChooserTest, MarkingSeveralLines) {
  struct Case {
    const char* name;
    std::vector<int32_t> marks;
    std::function<void(TShowListForm*)> operate;
    bool confirmed;
    std::vector<int32_t> after;
  };
  const auto space = [](TShowListForm* form) { QTest::keyClick(form->clbItems, Qt::Key_Space); };
  const auto down = [](TShowListForm* form) { QTest::keyClick(form->clbItems, Qt::Key_Down); };
  const auto enter = [](TShowListForm* form) { QTest::keyClick(form->clbItems, Qt::Key_Return); };
  const Case cases[] = {
      {"Space marks the current line",
       {0, 0, 0},
       [&](TShowListForm* f) {
         space(f);
         down(f);
         down(f);
         space(f);
         enter(f);
       },
       true,
       {1, 0, 1}},
      {"Space unmarks a marked line",
       {1, 1, 0},
       [&](TShowListForm* f) {
         down(f);
         space(f);
         enter(f);
       },
       true,
       {1, 0, 0}},
      {"the marks shown as given",
       {0, 1, 7},
       [&](TShowListForm* f) {
         EXPECT_EQ(f->clbItems->item(0)->checkState(), Qt::Unchecked);
         EXPECT_EQ(f->clbItems->item(1)->checkState(), Qt::Checked);
         EXPECT_EQ(f->clbItems->item(2)->checkState(), Qt::Unchecked) << "only 1 is a mark";
         enter(f);
       },
       true,
       {0, 1, 0}},
      {"Esc keeps the marks",
       {0, 1, 7},
       [&](TShowListForm* f) {
         space(f);
         QTest::keyClick(f->clbItems, Qt::Key_Escape);
       },
       false,
       {0, 1, 7}},
      {"a click does not close the window",
       {0, 0, 0},
       [&](TShowListForm* f) {
         QListWidget* list = f->clbItems;
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(1)).center());
         EXPECT_TRUE(f->isVisible());
         space(f);
         enter(f);
       },
       true,
       {0, 1, 0}},
      {"an empty list: Enter cancels", {}, [&](TShowListForm* f) { enter(f); }, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tMarkedLine> lines;
    for (size_t i = 0; i < c.marks.size(); ++i) {
      lines.push_back({"service " + std::to_string(i), c.marks[i]});
    }
    bool ran = false;
    WhenOpen(
        [&](TShowListForm* form) {
          EXPECT_EQ(form->focusWidget(), form->clbItems);
          c.operate(form);
          EXPECT_FALSE(form->isVisible()) << "answered";
        },
        &ran);
    // The lines carry the marks in and out: they are rewritten on confirmation and keep their
    // values otherwise.
    EXPECT_EQ(ChooseManyFromList(edit_, 0, 0, kWidthOfAnchor, kHeightAbove, lines), c.confirmed);
    EXPECT_TRUE(ran);
    std::vector<int32_t> after;
    for (const tMarkedLine& line : lines) after.push_back(line.mark);
    EXPECT_EQ(after, c.after);
  }
}

}  // namespace
}  // namespace pt
