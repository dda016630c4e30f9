// The language file: an INI text that replaces the module's interface texts. Section "Common" key
// "CharSet" names the Windows character set its texts are written in; section "Messages" keys of
// four digits ("0001" up to kUiTextCount) replace UiTexts entries; a section named after a form
// holds "Property" or "component.Property" keys for that form. The file is named by the setting
// File of section [Language] in the host's settings file (<host>.ini beside the host executable),
// empty by default; a relative path is taken from the host executable's folder. A form opens the
// file, reads it and releases it again, so every form reads the file anew.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ini_file.h"
#include "support/ui_texts.h"

namespace pt {

// The value escapes, in this order: a value of at least one character that begins and ends with a
// double quote loses those two characters (one double quote alone becomes empty); backslash-n
// becomes CR LF; backslash-t becomes a tab.
std::string UnescapeText(std::string_view value);

// A language file read whole. Its bytes are converted from the code page of its CharSet to UTF-8
// once; every value it answers is UTF-8, as in the file (not unescaped).
class tLanguageFile {
 public:
  static tLanguageFile FromText(std::string_view bytes);
  // The file's text, or nothing when the file cannot be read.
  static std::optional<tLanguageFile> Read(const std::string& fileName);

  // The integer "CharSet" of section "Common"; 1 (DEFAULT_CHARSET) when absent or not a number.
  int32_t CharSet() const { return charSet_; }
  // The value of "Messages" key `index` written with four digits ("0001"), or nothing.
  const std::optional<std::string>& Message(int index) const;
  // The key=value lines of a section in file order (section names ignore letter case).
  std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const {
    return ini_.ReadSection(section);
  }

 private:
  tLanguageFile(IniFile ini, int32_t charSet);
  IniFile ini_;
  int32_t charSet_;
  // Section "Messages" by index (0 and indexes out of range: nothing).
  std::array<std::optional<std::string>, kUiTextCount + 1> messages_;
};

// The language file path setting, resolved against the host executable's folder; empty when the
// setting is absent or empty.
std::string LanguageFilePath();

// Closes the open language file, if any; when the path setting names a file that can be read,
// opens it and runs LoadUiTexts. Answers whether a file is open.
bool OpenLanguageFile();
// Opens the language file when none is open (which loads the texts); with one open, every UiTexts
// entry whose key is in section "Messages" takes that value, unescaped and converted to
// Windows-1251 (a character the code page lacks becomes '?'); an absent key keeps the entry.
void LoadUiTexts();
// Releases the open language file.
void CloseLanguageFile();
// The interface texts of a start: every UiTexts entry back to its default, then the texts of the
// language file the setting names now (none: the defaults stay); the file is released again.
void StartUiTexts();
// The open language file, or null.
const tLanguageFile* OpenedLanguageFile();

// Opens the language file when none is open (when the setting names one) and releases it at the
// end of its lifetime, also when the scope is left by an exception.
class ScopedLanguageFile {
 public:
  ScopedLanguageFile() {
    if (OpenedLanguageFile() == nullptr) OpenLanguageFile();
  }
  ~ScopedLanguageFile() { CloseLanguageFile(); }
  ScopedLanguageFile(const ScopedLanguageFile&) = delete;
  ScopedLanguageFile& operator=(const ScopedLanguageFile&) = delete;
  const tLanguageFile* File() const { return OpenedLanguageFile(); }
};

}  // namespace pt
