// The module's fonts: substitution of the Windows families by installed ones, and AdjustFormFonts
// on screens not at 96 dots per inch.
#include "ui/fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

#include "ui/message_form.h"
#include "ui/screen.h"

namespace pt {
namespace {

// Checks which installed fonts stand in for the Windows families and how AdjustFormFonts changes a
// form's fonts when the screen is not at 96 dots per inch. A scoped object sets the resolution and
// must be alive before the fonts are adjusted or a dialog is built. FontForm supplies widgets with
// fonts of their own and one that inherits, and the tests read family and size back from them.
QFont Font(const char* family, int points) {
  QFont font{QString::fromLatin1(family)};
  font.setPointSize(points);
  return font;
}

TEST(Fonts, WindowsFamiliesMapToInstalledOnes) {
  struct Case {
    const char* family;
    const char* installed;
  };
  const Case cases[] = {
      {"MS Sans Serif", "Liberation Sans"},
      {"Arial", "Liberation Sans"},
      {"Courier New", "Liberation Mono"},
  };
  for (const Case& c : cases) {
    // QFontInfo reports the font really matched, while QFont::family would only repeat the name
    // asked for. The Liberation fonts must therefore be installed where the test runs.
    EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.family))).family(),
              QString::fromLatin1(c.installed))
        << c.family;
  }
}

TEST(Fonts, IsScreen96Dpi) {
  {
    const ScopedScreenDpi screen(120);
    EXPECT_FALSE(IsScreen96Dpi());
  }
  const ScopedScreenDpi screen(96);
  EXPECT_TRUE(IsScreen96Dpi());
}

// A form whose own font is a 12-point "MS Sans Serif", with a label, an edit and a memo of their
// own fonts and a label that inherits the form's.
struct FontForm {
  // The form comes first because the widgets below take its address as parent when they are
  // initialised. As their parent it also deletes them, so FontForm needs no destructor.
  QWidget form;
  QLabel* label = new QLabel(&form);
  QLabel* smallLabel = new QLabel(&form);
  QLabel* courier = new QLabel(&form);
  QLineEdit* edit = new QLineEdit(&form);
  QPlainTextEdit* memo = new QPlainTextEdit(&form);
  QWidget* panel = new QWidget(&form);
  // Neither this label nor its panel sets a font, so the form's font reaches it through the panel.
  QLabel* inherits = new QLabel(panel);

  FontForm() {
    form.setFont(Font("MS Sans Serif", 12));
    label->setFont(Font("MS Sans Serif", 12));
    smallLabel->setFont(Font("MS Sans Serif", 9));
    courier->setFont(Font("Courier New", 12));
    edit->setFont(Font("MS Sans Serif", 12));
    memo->setFont(Font("MS Sans Serif", 14));
  }
};

TEST(AdjustFormFonts, OffNinetySixDpiArialReplacesMsSansSerif) {
  const ScopedScreenDpi screen(120);
  struct Case {
    const char* what;
    bool shrink;
    std::function<QWidget*(FontForm&)> widget;
    const char* family;
    int points;
  };
  // Only a label with its own "MS Sans Serif" font shrinks, from 12 to 10 points, and only when
  // asked; at 9 points it keeps its size. The edit, the memo and the form change family alone, and
  // "Courier New" is left as it is.
  const Case cases[] = {
      {"label, shrinking", true, [](FontForm& f) { return f.label; }, "Arial", 10},
      {"label", false, [](FontForm& f) { return f.label; }, "Arial", 12},
      {"label under 10 points", true, [](FontForm& f) { return f.smallLabel; }, "Arial", 9},
      {"edit", true, [](FontForm& f) { return f.edit; }, "Arial", 12},
      {"memo", true, [](FontForm& f) { return f.memo; }, "Arial", 14},
      {"other family", true, [](FontForm& f) { return f.courier; }, "Courier New", 12},
      {"the control itself", true, [](FontForm& f) { return &f.form; }, "Arial", 12},
      {"inherited", true, [](FontForm& f) { return f.inherits; }, "Arial", 12},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh form, since AdjustFormFonts changes the fonts in place and a second
    // call would already find Arial.
    FontForm f;
    AdjustFormFonts(&f.form, c.shrink);
    // For the inheriting label this is the form's font, so it shows Arial at 12 points: it follows
    // the form and is not shrunk like the other labels.
    const QFont font = c.widget(f)->font();
    EXPECT_EQ(font.family(), QString::fromLatin1(c.family)) << c.what;
    EXPECT_EQ(font.pointSize(), c.points) << c.what;
  }
}

TEST(AdjustFormFonts, AtNinetySixDpiNothingChanges) {
  const ScopedScreenDpi screen(96);
  FontForm f;
  // Shrinking is asked for here, so the 12 points below show that the resolution alone decides.
  AdjustFormFonts(&f.form, true);
  EXPECT_EQ(f.label->font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(f.label->font().pointSize(), 12);
  EXPECT_EQ(f.inherits->font().family(), QStringLiteral("MS Sans Serif"));
}

TEST(AdjustFormFonts, TheMessageDialogIsAdjustedWithoutShrinking) {
  const ScopedScreenDpi screen(120);
  const ScopedScreenWidth width(1280);
  // The test never calls AdjustFormFonts itself, so the dialog must come out of BuildMessageDialog
  // already adjusted, with its bold kept.
  const auto dialog = BuildMessageDialog("x", MsgDlgType::kWarning, kMbOK, 0, 0);
  EXPECT_EQ(dialog->font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(dialog->font().pointSize(), 11);
  EXPECT_TRUE(dialog->font().bold());
}

}  // namespace
}  // namespace pt
