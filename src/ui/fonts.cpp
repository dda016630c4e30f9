/*
 * Switches a form's fonts from one family to another when the screen is not at 96 dots per inch.
 * AdjustFormFonts decides whether there is anything to do, then passes the control and the widgets
 * inside it to ReplaceSansSerifFont, which makes the change. The resolution comes from
 * gScreenDpiOverride when that is above 0, else from the real screen.
 */
#include "ui/fonts.h"

#include <QAbstractSpinBox>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>
#include <cmath>

namespace pt {
namespace {

const QString kSansSerif = QStringLiteral("MS Sans Serif");
const QString kArial = QStringLiteral("Arial");
constexpr int kShrinkFrom = 10;  // points
constexpr int kShrinkBy = 2;     // points

int gScreenDpiOverride = 0;  // 0: the real screen's

int RealScreenDpi() {
  // The first call fixes the value for good, so the application should have its screen by then;
  // without a primary screen 96 is kept.
  static const int dpi = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
  }();
  return dpi;
}

bool IsEdit(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
         qobject_cast<const QTextEdit*>(w) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

// The font's size in points, also for a font sized in pixels.
int PointSize(const QFont& font, int dpi) {
  if (font.pointSize() > 0) return font.pointSize();
  // 16 pixels at 120 dots per inch: 16 * 72 / 120 = 9.6, rounded to 10, just enough to be shrunk
  // to 8.
  if (font.pixelSize() > 0) return static_cast<int>(std::lround(font.pixelSize() * 72.0 / dpi));
  return 0;
}

void ReplaceSansSerifFont(QWidget* w, bool shrinkIt, int dpi) {
  // A widget that inherits its font has already followed its parent's.
  QFont font = w->font();
  // family() is the name asked for, not the substitute in use. A child that inherited Arial from
  // its parent stops here, so it is not shrunk a second time.
  if (font.family().compare(kSansSerif, Qt::CaseInsensitive) != 0) return;
  font.setFamily(kArial);
  if (shrinkIt) {
    const int size = PointSize(font, dpi);
    if (size >= kShrinkFrom) font.setPointSize(size - kShrinkBy);
  }
  w->setFont(font);
}

}  // namespace

void InstallFontSubstitutions() {
  const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  QFont::insertSubstitutions(kSansSerif, sans);
  QFont::insertSubstitutions(kArial, sans);
  QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                             QStringLiteral("DejaVu Sans Mono")});
}

bool IsScreen96Dpi() {
  return (gScreenDpiOverride > 0 ? gScreenDpiOverride : RealScreenDpi()) == 96;
}

void AdjustFormFonts(QWidget* control, bool shrink) {
  if (control == nullptr || IsScreen96Dpi()) return;
  const int dpi = gScreenDpiOverride > 0 ? gScreenDpiOverride : RealScreenDpi();
  ReplaceSansSerifFont(control, false, dpi);
  // Depth first, parents before their children.
  for (QWidget* w : control->findChildren<QWidget*>()) {
    ReplaceSansSerifFont(w, shrink && !IsEdit(w), dpi);
  }
}

// Keeping the earlier override lets guards nest, as long as they end in reverse order.
ScopedScreenDpi::ScopedScreenDpi(int dpi) : previous_(gScreenDpiOverride) {
  gScreenDpiOverride = dpi;
}

ScopedScreenDpi::~ScopedScreenDpi() {
  gScreenDpiOverride = previous_;
}

}  // namespace pt
