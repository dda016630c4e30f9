// pt-host snapshot: the module's editing form for one order of the exchange database, drawn
// without a display (Qt's offscreen platform) and written as a PNG picture.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace pt::host {

struct SnapshotRequest {
  std::string db;             // the exchange database
  int32_t orderNumber = 0;    // the order's number as the operator sees it
  std::string page = "main";  // main | extra | history
  std::string out;            // the PNG file
  std::string module;         // the module library
};

// The page index of a page name (main 0, extra 1, history 2); -1 for another name.
int SnapshotPageIndex(const std::string& page);

// Loads the order into a blank, shows it in the module's form, turns the form to the page and
// grabs the form's window. Answers the exit status (0, or 1 with the reason in `err`).
int TakeSnapshot(const SnapshotRequest& request, std::ostream& err);

}  // namespace pt::host
