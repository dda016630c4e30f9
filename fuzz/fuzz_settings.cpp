// The host's settings file (<host>.ini) as the module reads it: any bytes parse; every name
// found reads back its first value, whatever the letter case; sections list their lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const pt::IniFile ini = pt::IniFile::FromText(text);
  for (std::string_view section : {"Debug", "Language", "Common", "Messages", ""}) {
    const auto lines = ini.ReadSection(section);
    if (!lines.empty() && !ini.SectionExists(section) && !section.empty()) __builtin_trap();
    for (const auto& [key, value] : lines) {
      // The first line of a key counts, under any letter case of the key and section.
      const std::string first = ini.ReadString(section, key, "\x01");
      if (ini.ReadString(Upper(section), Upper(key), "\x01") != first) __builtin_trap();
      if (key.find('=') != std::string::npos) __builtin_trap();
    }
  }
  (void)ini.ReadString("Language", "File", "");
  (void)ini.ReadString("Debug", "pt_Incoming.so", "");
  return 0;
}
