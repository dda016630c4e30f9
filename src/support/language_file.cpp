/*
 * Reads the translation file that the host's settings name and puts its messages into the
 * interface-text table. One static optional holds the open file, and the functions that open, load
 * and close work on it. OpenLanguageFile resolves the path, parses the file into a tLanguageFile
 * and calls LoadUiTexts, which copies each numbered message into the table. The texts stay there
 * after the file is closed, so StartUiTexts can release it at once.
 */
#include "support/language_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "support/charset.h"
#include "support/cp1251.h"
#include "support/numbers.h"
#include "support/ui_texts.h"

namespace pt {
namespace {

std::optional<tLanguageFile>& OpenFile() {
  static std::optional<tLanguageFile> file;
  return file;
}

bool IsAbsolutePath(std::string_view path) {
  if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return true;
  return path.size() >= 2 && path[1] == ':';  // a drive letter
}

// Continues after the inserted text, so a replacement is never searched again; `what` must not be
// empty.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (size_t pos = text.find(what); pos != std::string::npos;
       pos = text.find(what, pos + with.size())) {
    text.replace(pos, what.size(), with);
  }
}

}  // namespace

std::string UnescapeText(std::string_view value) {
  if (!value.empty() && value.front() == '"' && value.back() == '"') {
    value = value.size() == 1 ? std::string_view() : value.substr(1, value.size() - 2);
  }
  std::string text(value);
  ReplaceAll(text, "\\n", "\r\n");
  ReplaceAll(text, "\\t", "\t");
  return text;
}

// The bytes are parsed twice, first raw to learn the character set, then converted to UTF-8 with
// it.
tLanguageFile tLanguageFile::FromText(std::string_view bytes) {
  // Section and key names are Latin, so the raw bytes tell the character set.
  const int32_t charSet =
      ParseIntOr(IniFile::FromText(bytes).ReadString("Common", "CharSet", ""), kDefaultCharSet);
  return tLanguageFile(IniFile::FromText(CodePageToUtf8(bytes, CodePageOfCharSet(charSet))),
                       charSet);
}

std::optional<tLanguageFile> tLanguageFile::Read(const std::string& fileName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error)) return std::nullopt;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return FromText(bytes);
}

tLanguageFile::tLanguageFile(IniFile ini, int32_t charSet)
    : ini_(std::move(ini)), charSet_(charSet) {
  for (auto& [key, value] : ini_.ReadSection("Messages")) {
    // Exactly four digits, so stoi cannot throw: "0012" gives 12, while "12" and "012a" are
    // skipped.
    const bool fourDigits = key.size() == 4 && std::all_of(key.begin(), key.end(), [](char c) {
                              return c >= '0' && c <= '9';
                            });
    if (!fourDigits) continue;
    const int index = std::stoi(key);
    if (index < 1 || index >= static_cast<int>(messages_.size())) continue;
    auto& message = messages_[static_cast<size_t>(index)];
    if (!message) message = std::move(value);  // the first line of a key counts
  }
}

const std::optional<std::string>& tLanguageFile::Message(int index) const {
  // The answer is a reference, so the empty case needs an object that outlives the call.
  static const std::optional<std::string> kNone;
  if (index < 1 || index >= static_cast<int>(messages_.size())) return kNone;
  return messages_[static_cast<size_t>(index)];
}

std::string LanguageFilePath() {
  const std::string hostExe = HostExePath();
  const std::string path =
      Trim(IniFile(ChangeFileExt(hostExe, ".ini")).ReadString("Language", "File", ""));
  if (path.empty() || IsAbsolutePath(path)) return path;
  return ExtractFilePath(hostExe) + path;
}

bool OpenLanguageFile() {
  CloseLanguageFile();
  const std::string path = LanguageFilePath();
  if (path.empty()) return false;
  OpenFile() = tLanguageFile::Read(path);
  if (!OpenFile()) return false;
  LoadUiTexts();
  return true;
}

void LoadUiTexts() {
  // This recursion ends: OpenLanguageFile calls back only once a file is open, and then the loop
  // below runs.
  if (!OpenFile()) {
    OpenLanguageFile();  // loads the texts when it opens a file
    return;
  }
  for (int i = 1; i <= kUiTextCount; ++i) {
    if (const std::optional<std::string>& value = OpenFile()->Message(i)) {
      SetUiText(i, Utf8ToCp1251(UnescapeText(*value)));
    }
  }
}

void CloseLanguageFile() {
  OpenFile().reset();
}

void StartUiTexts() {
  CloseLanguageFile();
  // The reset comes before loading; otherwise an entry the new file lacks would keep the text of
  // an earlier file.
  ResetUiTexts();
  OpenLanguageFile();
  CloseLanguageFile();
}

// The pointer holds only until the next OpenLanguageFile or CloseLanguageFile.
const tLanguageFile* OpenedLanguageFile() {
  return OpenFile() ? &*OpenFile() : nullptr;
}

}  // namespace pt
