/*
 * Shrinks windows laid out for a 1024-pixel-wide screen to fit narrower ones, and saves a window's
 * picture as a PNG. ScaleForScreen takes the width from ScreenWidth and hands width/1024 to
 * ScaleWindow, which treats the window first and then its descendants. Sizes are rewritten in
 * place with no record of the originals, so a second call scales the scaled values again.
 */
#include "ui/screen.h"

#include <QGuiApplication>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

namespace pt {
namespace {

int gScreenWidth = 0;  // 0: the real screen's

int Scaled(int value, int num, int den) {
  // The product is 64-bit so it cannot overflow an int, and den / 2 rounds to nearest: 75 at
  // 800/1024 is 60512 / 1024 = 59.
  return static_cast<int>((static_cast<long long>(value) * num + den / 2) / den);
}

void ScaleOne(QWidget* w, int num, int den, bool isWindow) {
  const QSize minimum = w->minimumSize();
  const QSize maximum = w->maximumSize();
  // A minimum of 0 and a maximum of QWIDGETSIZE_MAX mean "no limit" and must stay so. The limits
  // change before the geometry below, because Qt clamps setGeometry to them.
  if (minimum.width() > 0) w->setMinimumWidth(Scaled(minimum.width(), num, den));
  if (minimum.height() > 0) w->setMinimumHeight(Scaled(minimum.height(), num, den));
  if (maximum.width() < QWIDGETSIZE_MAX) w->setMaximumWidth(Scaled(maximum.width(), num, den));
  if (maximum.height() < QWIDGETSIZE_MAX) w->setMaximumHeight(Scaled(maximum.height(), num, den));
  if (QLayout* layout = w->layout()) {
    const QMargins m = layout->contentsMargins();
    layout->setContentsMargins(Scaled(m.left(), num, den), Scaled(m.top(), num, den),
                               Scaled(m.right(), num, den), Scaled(m.bottom(), num, den));
    if (layout->spacing() > 0) layout->setSpacing(Scaled(layout->spacing(), num, den));
  }
  // Fonts a widget inherits follow its parent's.
  if (isWindow || w->testAttribute(Qt::WA_SetFont)) {
    QFont font = w->font();
    if (font.pixelSize() > 0) {
      font.setPixelSize(std::max(1, Scaled(font.pixelSize(), num, den)));
    } else if (font.pointSizeF() > 0) {
      font.setPointSizeF(font.pointSizeF() * num / den);
    }
    w->setFont(font);
  }
  // A layout places its own widgets, so only those outside one get a new geometry. A window keeps
  // its position and changes only its size.
  const bool placedByHand = isWindow || w->parentWidget() == nullptr ||
                            w->parentWidget()->layout() == nullptr ||
                            w->parentWidget()->layout()->indexOf(w) < 0;
  if (placedByHand) {
    const QRect g = w->geometry();
    w->setGeometry(isWindow ? g.x() : Scaled(g.x(), num, den),
                   isWindow ? g.y() : Scaled(g.y(), num, den), Scaled(g.width(), num, den),
                   Scaled(g.height(), num, den));
  }
}

}  // namespace

int ScreenWidth() {
  if (gScreenWidth > 0) return gScreenWidth;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().width() : 1024;
}

int ScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().height() : 768;
}

ScopedScreenWidth::ScopedScreenWidth(int width) : previous_(gScreenWidth) {
  gScreenWidth = width;
}
ScopedScreenWidth::~ScopedScreenWidth() {
  gScreenWidth = previous_;
}

void ScaleWindow(QWidget* window, int num, int den) {
  if (window == nullptr || num <= 0 || den <= 0 || num == den) return;
  ScaleOne(window, num, den, true);
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (!child->isWindow()) ScaleOne(child, num, den, false);
  }
}

bool ScaleForScreen(QWidget* window) {
  const int width = ScreenWidth();
  if (width >= 1024 || width <= 0) return false;
  ScaleWindow(window, width, 1024);
  return true;
}

bool RenderToPng(QWidget* window, const std::string& path) {
  if (window == nullptr) return false;
  if (!window->testAttribute(Qt::WA_WState_Polished)) window->ensurePolished();
  return window->grab().save(QString::fromStdString(path), "PNG");
}

}  // namespace pt
