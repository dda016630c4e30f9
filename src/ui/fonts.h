// The module's fonts on this platform: the Windows families its windows name ("MS Sans Serif",
// "Arial", "Courier New") map to installed metric-compatible ones, and AdjustFormFonts turns
// "MS Sans Serif" into "Arial" (optionally 2 points smaller) on screens not at 96 dots per inch.
#pragma once

class QWidget;

namespace pt {

// Maps "MS Sans Serif" and "Arial" to "Liberation Sans" (else "DejaVu Sans") and "Courier New" to
// "Liberation Mono" (else "DejaVu Sans Mono"). Called once the application exists; repeating it
// changes nothing.
void InstallFontSubstitutions();

// Whether the screen's logical horizontal resolution is 96 dots per inch. The resolution is asked
// once and kept for the life of the module (a ScopedScreenDpi answers instead while it lives).
bool IsScreen96Dpi();

// On a screen not at 96 dots per inch: every font named "MS Sans Serif" in `control` and in every
// widget inside it, at any depth, becomes "Arial". With `shrink`, a widget inside it that is not
// an edit (line edit, memo, rich edit, spin box) and whose font was replaced this way is also
// made 2 points smaller when its size is 10 points or more; `control` itself and edits keep their
// sizes. A widget that inherits its font follows its parent's. At 96 dots per inch: nothing.
void AdjustFormFonts(QWidget* control, bool shrink);

// While alive, IsScreen96Dpi answers for a screen of `dpi` dots per inch (tests).
class ScopedScreenDpi {
 public:
  explicit ScopedScreenDpi(int dpi);
  ~ScopedScreenDpi();
  ScopedScreenDpi(const ScopedScreenDpi&) = delete;
  ScopedScreenDpi& operator=(const ScopedScreenDpi&) = delete;

 private:
  int previous_;
};

}  // namespace pt
