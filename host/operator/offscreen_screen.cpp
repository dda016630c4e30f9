/*
 * Writes a screen description to a temporary file and names it in QT_QPA_PLATFORM, which Qt reads
 * when the application object is created, so this object must come first.
 */
#include "operator/offscreen_screen.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace pt::host {
namespace {

constexpr const char* kScreen =
    R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)"
    R"({"name": "workstation", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

}  // namespace

OffscreenScreen::OffscreenScreen()
    : file_(std::filesystem::temp_directory_path() /
            ("pt-host-screen-" + std::to_string(getpid()) + ".json")) {
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // variable points to it.
  std::ofstream(file_) << kScreen;
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file_.string()).c_str(), 1);
}

OffscreenScreen::~OffscreenScreen() {
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

}  // namespace pt::host
