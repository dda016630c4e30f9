/*
 * Reads an HTML template from the module library by screen width and name, fills it with one
 * account's values from an exchange database and writes the result to a stream. Each refusal puts
 * its reason in err and returns 1 before anything is written to out. When the request names no
 * database, a sample one is created in a temporary folder that lives as long as the call.
 */
#include "cli/panel_command.h"

#include <unistd.h>

#include <filesystem>

#include "exchange/account_panel.h"
#include "exchange/panel_filler.h"
#include "link/harness.h"

namespace pt::host {

int ShowPanel(const PanelRequest& request, std::ostream& out, std::ostream& err) {
  const std::string type = "TEMPLATE_HTML_" + std::to_string(request.width);
  ModuleLibrary module(request.module);
  if (!module.Loaded()) {
    err << "pt-host: " << module.Error() << "\n";
    return 1;
  }
  if (module.FindResource == nullptr) {
    err << "pt-host: " << request.module << " carries no information-panel templates\n";
    return 1;
  }
  uint32_t size = 0;
  const void* bytes =
      module.FindResource(type.c_str(), request.name.c_str(), PT_PANEL_LANGUAGE, &size);
  if (bytes == nullptr) {
    err << "pt-host: the module has no template " << request.name << " of type " << type << "\n";
    return 1;
  }
  const std::string document(static_cast<const char*>(bytes), size);

  // Without a database: a fresh sample exchange in a folder that goes afterwards.
  struct SampleFolder {
    std::filesystem::path path;
    ~SampleFolder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  } sample;
  std::string dbPath = request.db;
  if (dbPath.empty()) {
    sample.path =
        std::filesystem::temp_directory_path() / ("pt-host-panel-" + std::to_string(getpid()));
    // The path is stored before the folder is made, so the destructor cleans up even if a later
    // step throws.
    std::filesystem::create_directories(sample.path);
    dbPath = (sample.path / "exchange.db").string();
    ExchangeDb::Create(dbPath).CreateSample();
  }
  // Declared after sample, so db is destroyed before the folder is removed.
  ExchangeDb db = ExchangeDb::Open(dbPath);
  const std::optional<PanelValues> values = AccountPanelValues(db, request.account);
  if (!values) {
    err << "pt-host: no calling point " << request.account << " in the exchange database\n";
    return 1;
  }
  out << PanelForBrowser(FillPanel(document, *values));
  return 0;
}

}  // namespace pt::host
