// A read-only INI file: [section] headers and key=value lines, names compared
// without regard to case as the Windows profile functions do. A missing file
// reads as empty; every read takes its default at the call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pt {

class IniFile {
 public:
  explicit IniFile(const std::string& fileName);
  // Parses the text of an INI file (for tests and the language file).
  static IniFile FromText(std::string_view text);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  bool SectionExists(std::string_view section) const;
  // The key=value lines of a section, in file order.
  std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const;

 private:
  IniFile() = default;
  void Parse(std::string_view text);
  struct Entry {
    std::string section, key, value;
  };
  std::vector<Entry> entries_;
  std::vector<std::string> sections_;
};

}  // namespace pt
