// The information-panel templates the module carries for its host: an HTML document in
// Windows-1251 under each of three resource types (one per screen width) and fourteen names, all
// of language 1033. The module's own code never reads them; the host finds them by type, name and
// language through PT_FindResource, letter case ignored as Windows does for resource names.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pt_module.h"

namespace pt {

inline constexpr uint16_t kPanelLanguage = PT_PANEL_LANGUAGE;  // English (United States)

struct PanelResource {
  const char* type;  // "TEMPLATE_HTML_800", "TEMPLATE_HTML_1024" or "TEMPLATE_HTML_1280"
  const char* name;  // "PT_ACCOUNT_NFO" ...
  const unsigned char* bytes;
  uint32_t size;
};

// Every template, in static storage. Defined by the sources generated from templates/panel/ at
// build time.
std::span<const PanelResource> PanelResources();

// The template of this type, name and language, ASCII letter case ignored in type and name, or
// nullptr.
const PanelResource* FindPanelResource(std::string_view type, std::string_view name,
                                       uint16_t language);

}  // namespace pt
