// A list of text lines, each normally a name, "=" and a value (saved state, caches). A name is
// the text before the first "="; lookups ignore letter case and find the first such line; setting
// replaces that line in place or appends one; an empty value removes the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/line_break.h"

namespace pt {

// Reads the lines of a name=value text one by one, split as NameValueList splits them (at CR LF,
// a lone CR or a lone LF; the text ends at its first zero byte), without copying anything.
class NameValueReader {
 public:
  static constexpr std::size_t kNoName = std::string_view::npos;

  explicit NameValueReader(std::string_view text);
  // The next line and the length of its name (the bytes before its first "="; kNoName when it
  // has none); false after the last line.
  bool Next(std::string_view& line, std::size_t& nameLength) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = FindLineBreak(text_, pos_);
    const char* data = text_.data();
    line = std::string_view(data + pos_, end - pos_);
    const void* equals = std::memchr(line.data(), '=', line.size());
    nameLength = equals == nullptr ? kNoName : static_cast<const char*>(equals) - line.data();
    pos_ = end;
    if (pos_ < text_.size() && data[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && data[pos_] == '\n') ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

class NameValueList {
 public:
  NameValueList() = default;
  explicit NameValueList(std::string_view text) { SetText(text); }

  // Replaces the lines by those of the text, split at CR LF, a lone CR or a lone LF. A break at
  // the very end adds no empty line; the text ends at its first zero byte, if any.
  void SetText(std::string_view text);
  // Every line followed by CR LF, the last one included.
  std::string Text() const;

  // The value of the first line named so (everything after its first "="), or empty.
  std::string Value(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) >= 0; }
  // With a value: the first line of that name becomes name=value where it stands (written with
  // the name as given), or the line is appended when there is none. With an empty value: the
  // line of that name is removed. A value holding CR or LF is kept, but reads back as several
  // lines once the text is written and split again.
  void Set(std::string_view name, std::string_view value);

  std::size_t Count() const { return lines_.size(); }
  // The line as it stands, valid until the list next changes; std::out_of_range past Count().
  const std::string& Line(std::size_t index) const;
  // The same without a copy; the index must be below Count().
  std::string_view LineView(std::size_t index) const {
    const Span& s = lines_[index];
    return {buffer_.data() + s.offset, s.length};
  }
  void Clear();

 private:
  struct Span {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t nameLength;  // bytes before the first "=", or kNoName
  };
  static constexpr std::uint32_t kNoName = 0xFFFFFFFFu;

  int Find(std::string_view name) const;
  Span Store(std::string_view name, std::string_view value);
  void Compact();
  std::string_view NameOf(const Span& s) const { return {buffer_.data() + s.offset, s.nameLength}; }
  void BuildIndex() const;
  void IndexLine(std::uint32_t line) const;

  std::string buffer_;  // the bytes of every line, in no particular order
  std::vector<Span> lines_;
  std::size_t garbage_ = 0;  // bytes of buffer_ no line refers to any more
  // Open-addressing table from a name (letter case ignored) to the first line of that name, as
  // line index + 1 (0: free); built at the first lookup, kept up to date by appends and in-place
  // replacements, dropped when lines are removed or the text is replaced.
  mutable std::vector<std::uint32_t> index_;
  mutable std::size_t indexed_ = 0;
  mutable bool indexValid_ = false;
  mutable std::vector<std::string> lineCache_;
  mutable bool lineCacheValid_ = false;
};

}  // namespace pt
