// The screen as the module's windows see it: its width (a test may set another), the scaling of
// windows on screens narrower than 1024 pixels, and a module window rendered into a PNG file.
#pragma once

#include <QWidget>
#include <string>

namespace pt {

// The primary screen's width in pixels, or the width a ScopedScreenWidth set.
int ScreenWidth();
int ScreenHeight();

// While alive, ScreenWidth answers `width` (tests of the scaling rule).
class ScopedScreenWidth {
 public:
  explicit ScopedScreenWidth(int width);
  ~ScopedScreenWidth();
  ScopedScreenWidth(const ScopedScreenWidth&) = delete;
  ScopedScreenWidth& operator=(const ScopedScreenWidth&) = delete;

 private:
  int previous_;
};

// Scales a window and everything in it by num/den: fixed sizes, positions of widgets placed by
// hand, layout margins and spacings, and font sizes.
void ScaleWindow(QWidget* window, int num, int den);
// Scales by screen width / 1024 when the screen is narrower than 1024 pixels; answers whether it
// did.
bool ScaleForScreen(QWidget* window);

// Renders the window (shown or not) into a PNG file; false when it cannot be written.
bool RenderToPng(QWidget* window, const std::string& path);

}  // namespace pt
