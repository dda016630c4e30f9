/*
 * Reads a whole settings text once and answers lookups from memory. Parse splits it into a flat
 * list of entries, each with its section's name, and a separate list of section headers, so a
 * section without keys still exists. Lookups scan these lists in file order.
 */
#include "platform/ini_file.h"

#include <fstream>
#include <sstream>

namespace pt {
namespace {

// Trims control characters as well as spaces. The unsigned casts keep bytes from 0x80 up, which
// would be negative as signed char, from being trimmed.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// ASCII-only case folding: section and key names of settings files are Latin.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

IniFile::IniFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  Parse(text.str());
}

IniFile IniFile::FromText(std::string_view text) {
  IniFile ini;
  ini.Parse(text);
  return ini;
}

void IniFile::Parse(std::string_view text) {
  std::string section;
  size_t pos = 0;
  // The last line moves pos past the end, which stops the loop. A CR LF pair only yields an extra
  // empty line, which is skipped.
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // Without a closing bracket the rest of the line is the name.
      size_t close = line.find(']');
      section = std::string(TrimBlanks(
          line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      sections_.push_back(section);
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". Lines before any header
    // get an empty section name.
    entries_.push_back({section, std::string(TrimBlanks(line.substr(0, eq))),
                        std::string(TrimBlanks(line.substr(eq + 1)))});
  }
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  // The first of several equal keys wins, and an empty value is returned as it is, not replaced by
  // the default. ReadSection returns the duplicates too.
  for (const Entry& e : entries_) {
    if (SameName(e.section, section) && SameName(e.key, key)) return e.value;
  }
  return std::string(defaultValue);
}

bool IniFile::SectionExists(std::string_view section) const {
  for (const auto& s : sections_) {
    if (SameName(s, section)) return true;
  }
  return false;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSection(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Entry& e : entries_) {
    if (SameName(e.section, section)) out.emplace_back(e.key, e.value);
  }
  return out;
}

}  // namespace pt
