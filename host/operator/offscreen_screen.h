// Drawing without a display: while an OffscreenScreen lives, a QApplication made then draws on
// Qt's offscreen platform, on one screen of a workstation's size, so that windows keep their
// designed size and can be grabbed into pictures.
#pragma once

#include <filesystem>

namespace pt::host {

// While alive, an application made now draws offscreen (no display), on a screen of 1280 by 1024
// at 96 dots per inch as a workstation has, so that the module's windows keep their designed size
// (smaller screens shrink them).
class OffscreenScreen {
 public:
  OffscreenScreen();
  ~OffscreenScreen();
  OffscreenScreen(const OffscreenScreen&) = delete;
  OffscreenScreen& operator=(const OffscreenScreen&) = delete;

 private:
  std::filesystem::path file_;  // the platform's screen description
};

}  // namespace pt::host
