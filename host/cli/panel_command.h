// pt-host panel: one information-panel template read from the module through PT_FindResource,
// filled with a calling point's account from the exchange database, written as UTF-8 HTML for a
// browser.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace pt::host {

struct PanelRequest {
  std::string name;     // "PT_ACCOUNT_NFO" ...
  int width = 1024;     // 800, 1024 or 1280
  int32_t account = 1;  // the calling point
  std::string db;       // empty: a fresh sample exchange, removed afterwards
  std::string module;   // the module library
};

// Writes the filled panel to `out`; answers the exit status (0, or 1 with the reason in `err`).
int ShowPanel(const PanelRequest& request, std::ostream& out, std::ostream& err);

}  // namespace pt::host
