/*
 * Looks up a panel template by walking the static table; the first match wins, and the returned
 * pointer refers to the table itself, so the caller must not free it.
 */
#include "module/panel_resources.h"

namespace pt {
namespace {

// Changes only a to z, whatever the locale.
char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace

const PanelResource* FindPanelResource(std::string_view type, std::string_view name,
                                       uint16_t language) {
  if (language != kPanelLanguage) return nullptr;
  for (const PanelResource& r : PanelResources()) {
    if (SameAscii(r.type, type) && SameAscii(r.name, name)) return &r;
  }
  return nullptr;
}

}  // namespace pt
