/*
 * Keeps the lines in a list and not in a map, so their order, repeated names and lines without "="
 * survive reading and writing back. Value, Has and Set share Find and so agree on which line a
 * name means.
 */
#include "link/name_values.h"

#include <algorithm>
#include <utility>

#include "link/cp1251_text.h"

namespace pt::host {

NameValueList::NameValueList(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    lines_.emplace_back(text.substr(pos, end - pos));
    pos = end;
    // One CR and then one LF are skipped, so "\r\n" is one break but "\n\r" is two, with an empty
    // line between.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
}

std::string NameValueList::Text() const {
  std::string text;
  for (const std::string& line : lines_) text.append(line).append("\r\n");
  return text;
}

std::vector<std::string>::const_iterator NameValueList::Find(std::string_view name) const {
  const std::string wanted = UpperCase(name);
  for (auto line = lines_.begin(); line != lines_.end(); ++line) {
    const std::size_t equals = line->find('=');
    // A line without "=" gives npos, which matches no name's length.
    if (equals == name.size() && UpperCase(std::string_view(*line).substr(0, equals)) == wanted) {
      return line;
    }
  }
  return lines_.end();
}

std::string NameValueList::Value(std::string_view name) const {
  const auto line = Find(name);
  return line == lines_.end() ? std::string() : line->substr(name.size() + 1);
}

void NameValueList::Set(std::string_view name, std::string_view value) {
  const auto found = Find(name);
  // Removes one line only; a later line of the same name then becomes the one found.
  if (value.empty()) {
    if (found != lines_.end()) lines_.erase(found);
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (found == lines_.end()) {
    lines_.push_back(std::move(line));
  } else {
    lines_[static_cast<std::size_t>(found - lines_.begin())] = std::move(line);
  }
}

}  // namespace pt::host
