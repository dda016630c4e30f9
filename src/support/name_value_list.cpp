#include "support/name_value_list.h"

#include <cstring>
#include <stdexcept>

#include "support/cp1251.h"

namespace pt {
namespace {

// Position of the first CR, LF or zero byte at or after pos, or the size.
inline std::size_t FindBreak(const char* data, std::size_t pos, std::size_t size) {
  while (pos < size) {
    const char c = data[pos];
    if (static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\0')) break;
    ++pos;
  }
  return pos;
}

}  // namespace

void NameValueList::SetText(std::string_view text) {
  Clear();
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  if (text.size() >= kNoName) throw std::length_error("name=value text too long");
  buffer_.assign(text.data(), text.size());
  const char* data = buffer_.data();
  const std::size_t size = buffer_.size();
  std::size_t pos = 0;
  while (pos < size) {
    const std::size_t end = FindBreak(data, pos, size);
    const void* eq = std::memchr(data + pos, '=', end - pos);
    const std::uint32_t nameLength =
        eq ? static_cast<std::uint32_t>(static_cast<const char*>(eq) - (data + pos)) : kNoName;
    lines_.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(end - pos),
                      nameLength});
    pos = end;
    if (pos < size && data[pos] == '\r') ++pos;
    if (pos < size && data[pos] == '\n') ++pos;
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

int NameValueList::Find(std::string_view name) const {
  const std::size_t n = name.size();
  const char* data = buffer_.data();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Span& s = lines_[i];
    if (s.nameLength != n) continue;
    if (SameText(std::string_view(data + s.offset, n), name)) return static_cast<int>(i);
  }
  return -1;
}

std::string NameValueList::Value(std::string_view name) const {
  const int i = Find(name);
  if (i < 0) return std::string();
  const Span& s = lines_[i];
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
    }
    return;
  }
  // A name holding "=" would not be found again by its own line; the line is written all the
  // same, as the list's users expect of a plain append.
  const std::size_t length = name.size() + 1 + value.size();
  if (i >= 0 && length <= lines_[i].length) {
    Span& s = lines_[i];
    char* dst = buffer_.data() + s.offset;
    std::memcpy(dst, name.data(), name.size());
    dst[name.size()] = '=';
    std::memcpy(dst + name.size() + 1, value.data(), value.size());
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
  Span& s = lines_[i >= 0 ? i : lines_.size() - 1];
  const char* line = buffer_.data() + s.offset;
  s.nameLength = static_cast<std::uint32_t>(
      static_cast<const char*>(std::memchr(line, '=', s.length)) - line);
  if (garbage_ > 4096 && garbage_ * 2 > buffer_.size()) Compact();
}

void NameValueList::Compact() {
  std::string packed;
  packed.reserve(buffer_.size() - garbage_);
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
    for (std::size_t i = 0; i < lines_.size(); ++i) lineCache_[i].assign(LineView(i));
    lineCacheValid_ = true;
  }
  return lineCache_[index];
}

void NameValueList::Clear() {
  buffer_.clear();
  lines_.clear();
  garbage_ = 0;
  lineCacheValid_ = false;
}

}  // namespace pt
