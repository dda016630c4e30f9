// The reference host's print templates: any text (up to the input's first NUL) parses into
// fields that lie on its lines; filling asks one value per field, taken from the rest of the
// input (a text, a number, a date-time or none), and lays it out in any format the template
// gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "exchange/print_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  std::string_view values =
      nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  const pt::host::PrintTemplate tpl = pt::host::PrintTemplate::Parse(text);
  for (const pt::host::TemplateField& f : tpl.Fields()) {
    if (f.width == 0) __builtin_trap();  // a field is at least its braces
  }
  auto take = [&values](size_t n) {
    n = std::min(n, values.size());
    std::string_view part = values.substr(0, n);
    values.remove_prefix(n);
    return part;
  };
  const std::string filled = tpl.Fill([&take](const pt::host::TemplateField&) {
    pt::host::TemplateValue v;
    const std::string_view kind = take(1);
    switch (kind.empty() ? 0 : static_cast<uint8_t>(kind[0]) % 4) {
      case 1: {
        v.kind = pt::host::TemplateValue::Kind::kText;
        const std::string_view n = take(1);
        v.text = std::string(take(n.empty() ? 0 : static_cast<uint8_t>(n[0])));
        break;
      }
      case 2: {
        v.kind = pt::host::TemplateValue::Kind::kInt;
        const std::string_view b = take(4);
        std::memcpy(&v.number, b.data(), b.size());
        break;
      }
      case 3: {
        v.kind = pt::host::TemplateValue::Kind::kDateTime;
        const std::string_view b = take(8);
        std::memcpy(&v.time, b.data(), b.size());
        break;
      }
      default:
        break;
    }
    return v;
  });
  (void)filled;
  return 0;
}
