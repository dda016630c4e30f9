// The language file: any bytes in any declared character set read to UTF-8 texts; every table
// entry it gives unescapes and converts to Windows-1251 as the module loads it; a translated
// format never fails its callers; every window section lists its lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/cp1251.h"
#include "support/language_file.h"
#include "support/ui_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const pt::tLanguageFile file = pt::tLanguageFile::FromText(bytes);
  (void)file.CharSet();
  for (int i = 0; i <= pt::kUiTextCount + 1; ++i) {
    if (const auto& value = file.Message(i)) {
      if (i < 1 || i > pt::kUiTextCount) __builtin_trap();
      const std::string text = pt::Utf8ToCp1251(pt::UnescapeText(*value));
      if (text.find('\0') != std::string::npos && value->find('\0') == std::string::npos)
        __builtin_trap();
    }
  }
  // A translated format is filled with its callers' arguments, whatever the file wrote.
  for (int i : {pt::kUiTextCodeNotFound, pt::kUiTextCallingCodeNotFound, pt::kUiTextNoTariffFor}) {
    if (const auto& value = file.Message(i)) {
      pt::SetUiText(i, pt::Utf8ToCp1251(pt::UnescapeText(*value)));
      (void)pt::FormatUiText(i, {"8495"});
    }
  }
  pt::ResetUiTexts();
  for (std::string_view section : {"fmIncomingMTF", "fmCustomMTF", "fmMessage", "Common"}) {
    for (const auto& [key, value] : file.ReadSection(section)) {
      (void)pt::UnescapeText(value);
      (void)key;
    }
  }
  (void)pt::UnescapeText(bytes);
  return 0;
}
