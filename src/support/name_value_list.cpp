/*
 * Keeps name=value lines in one byte buffer and finds them by name. Each line is a Span of offset,
 * length and name length, so the buffer may move without breaking it. Set edits a line in place or
 * appends to the buffer, counting abandoned bytes as garbage until Compact drops them. Find
 * rebuilds a hash index over the names when it is marked invalid, and Line keeps a cache of
 * strings; a change must keep or invalidate both.
 */
#include "support/name_value_list.h"

#include <cstring>
#include <stdexcept>

#include "support/cp1251.h"

namespace pt {
NameValueReader::NameValueReader(std::string_view text) : text_(text) {
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text_ = text.substr(0, zero);
}

void NameValueList::SetText(std::string_view text) {
  Clear();
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  // Keeps every real name length below the kNoName marker. Clear has already run, so a rejected
  // text leaves the list empty.
  if (text.size() >= kNoName) throw std::length_error("name=value text too long");
  buffer_.assign(text.data(), text.size());
  lines_.reserve(buffer_.size() / 24 + 4);
  NameValueReader reader(buffer_);
  std::string_view line;
  std::size_t nameLength = 0;
  while (reader.Next(line, nameLength)) {
    // The lines are views into buffer_, which makes this subtraction their offset; the reader must
    // therefore read buffer_, not `text`.
    lines_.push_back({static_cast<std::uint32_t>(line.data() - buffer_.data()),
                      static_cast<std::uint32_t>(line.size()),
                      nameLength == NameValueReader::kNoName
                          ? kNoName
                          : static_cast<std::uint32_t>(nameLength)});
  }
}

std::string NameValueList::Text() const {
  std::size_t size = 0;
  for (const Span& s : lines_) size += s.length + 2;
  std::string out;
  out.resize(size);
  char* dst = out.data();
  const char* src = buffer_.data();
  for (const Span& s : lines_) {
    std::memcpy(dst, src + s.offset, s.length);
    dst += s.length;
    *dst++ = '\r';
    *dst++ = '\n';
  }
  return out;
}

namespace {

// FNV-1a over the capitals of the name.
inline std::uint32_t NameHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    // Must treat letter case as SameText does, or equal names would start probing at different
    // slots.
    h ^= static_cast<unsigned char>(UpperCase1251(c));
    h *= 16777619u;
  }
  return h;
}

}  // namespace

void NameValueList::IndexLine(std::uint32_t line) const {
  const std::string_view name = NameOf(lines_[line]);
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = NameHash(name) & mask;; i = (i + 1) & mask) {
    const std::uint32_t slot = index_[i];
    if (slot == 0) {
      index_[i] = line + 1;
      ++indexed_;
      return;
    }
    const Span& other = lines_[slot - 1];
    if (other.nameLength == name.size() && SameText(NameOf(other), name)) return;  // not first
  }
}

void NameValueList::BuildIndex() const {
  // At least half the slots stay free, so that a probe for an unknown name ends: 100 lines need
  // 202, giving 256 slots.
  std::size_t size = 16;
  while (size < lines_.size() * 2 + 2) size *= 2;
  index_.assign(size, 0);
  indexed_ = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].nameLength != kNoName) IndexLine(static_cast<std::uint32_t>(i));
  }
  indexValid_ = true;
}

// Lines are indexed in ascending order and later duplicates are skipped, so the first line of a
// name is the one found; a line without "=" never is.
int NameValueList::Find(std::string_view name) const {
  if (!indexValid_) BuildIndex();
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = NameHash(name) & mask; index_[i] != 0; i = (i + 1) & mask) {
    const Span& s = lines_[index_[i] - 1];
    if (s.nameLength == name.size() && SameText(NameOf(s), name)) {
      return static_cast<int>(index_[i] - 1);
    }
  }
  return -1;
}

std::string NameValueList::Value(std::string_view name) const {
  const int i = Find(name);
  if (i < 0) return std::string();
  const Span& s = lines_[i];
  // For "Port=80" the name length is 4, so the value starts at byte 5 and has 7 - 4 - 1 = 2 bytes.
  return std::string(buffer_.data() + s.offset + s.nameLength + 1, s.length - s.nameLength - 1);
}

NameValueList::Span NameValueList::Store(std::string_view name, std::string_view value) {
  const std::size_t length = name.size() + 1 + value.size();
  if (buffer_.size() + length >= kNoName) throw std::length_error("name=value text too long");
  Span s{static_cast<std::uint32_t>(buffer_.size()), static_cast<std::uint32_t>(length),
         static_cast<std::uint32_t>(name.size())};
  buffer_.append(name);
  buffer_.push_back('=');
  buffer_.append(value);
  return s;
}

void NameValueList::Set(std::string_view name, std::string_view value) {
  lineCacheValid_ = false;
  const int i = Find(name);
  if (value.empty()) {
    if (i >= 0) {
      garbage_ += lines_[i].length;
      lines_.erase(lines_.begin() + i);
      indexValid_ = false;
    }
    return;
  }
  // A name holding "=" would not be found again by its own line; the line is written all the
  // same, as the list's users expect of a plain append.
  const std::size_t length = name.size() + 1 + value.size();
  // "Port=8080" set to 80 shrinks in place and leaves 2 bytes of garbage; a longer value goes to
  // the buffer's end, and the line keeps its number.
  if (i >= 0 && length <= lines_[i].length) {
    Span& s = lines_[i];
    char* dst = buffer_.data() + s.offset;
    if (!name.empty()) std::memcpy(dst, name.data(), name.size());
    dst[name.size()] = '=';
    if (!value.empty()) std::memcpy(dst + name.size() + 1, value.data(), value.size());
    garbage_ += s.length - length;
    s.length = static_cast<std::uint32_t>(length);
    const void* eq = std::memchr(dst, '=', length);
    s.nameLength = static_cast<std::uint32_t>(static_cast<const char*>(eq) - dst);
    return;
  }
  if (i >= 0) {
    garbage_ += lines_[i].length;
    lines_[i] = Store(name, value);
  } else {
    lines_.push_back(Store(name, value));
  }
  const std::size_t at = i >= 0 ? static_cast<std::size_t>(i) : lines_.size() - 1;
  Span& s = lines_[at];
  const char* line = buffer_.data() + s.offset;
  // Name "a=b" with value "c" gives a line whose name ends at the first "=", so the length becomes
  // 1, not 3.
  s.nameLength =
      static_cast<std::uint32_t>(static_cast<const char*>(std::memchr(line, '=', s.length)) - line);
  // A replaced line keeps its name (letter case aside), so only an appended one is indexed.
  if (i < 0 && indexValid_) {
    // The table stays at most half full: with 16 slots an eighth name fits, and a ninth forces a
    // larger table at the next Find.
    if ((indexed_ + 1) * 2 > index_.size()) {
      indexValid_ = false;
    } else {
      IndexLine(static_cast<std::uint32_t>(at));
    }
  }
  if (garbage_ > 4096 && garbage_ * 2 > buffer_.size()) Compact();
}

void NameValueList::Compact() {
  std::string packed;
  packed.reserve(buffer_.size() - garbage_);
  // Only offsets change; line numbers and names do not, so the index stays valid.
  for (Span& s : lines_) {
    const std::uint32_t offset = static_cast<std::uint32_t>(packed.size());
    packed.append(buffer_, s.offset, s.length);
    s.offset = offset;
  }
  buffer_.swap(packed);
  garbage_ = 0;
}

const std::string& NameValueList::Line(std::size_t index) const {
  if (index >= lines_.size()) throw std::out_of_range("name=value line index");
  if (!lineCacheValid_) {
    lineCache_.resize(lines_.size());
    // After a change the next call copies every line again, so references given out before may
    // then change or dangle.
    for (std::size_t i = 0; i < lines_.size(); ++i) lineCache_[i].assign(LineView(i));
    lineCacheValid_ = true;
  }
  return lineCache_[index];
}

void NameValueList::Clear() {
  buffer_.clear();
  lines_.clear();
  garbage_ = 0;
  indexValid_ = false;
  lineCacheValid_ = false;
}

}  // namespace pt
