// The module's saved state as the host reads and edits it: lines of name=value, written each
// followed by CR LF. A name is what stands before a line's first "="; finding one ignores letter
// case (Windows-1251) and takes the first line of that name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pt::host {

class NameValueList {
 public:
  NameValueList() = default;
  // The lines of the text, split at CR LF, a lone CR or a lone LF; a break that ends the text
  // adds no empty line, and the text ends at its first zero byte.
  explicit NameValueList(std::string_view text);

  // Every line followed by CR LF.
  std::string Text() const;
  // The value of the first line of that name, or empty.
  std::string Value(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != lines_.end(); }
  // The first line of that name becomes name=value where it stands, or name=value is appended;
  // an empty value removes that line.
  void Set(std::string_view name, std::string_view value);

 private:
  std::vector<std::string>::const_iterator Find(std::string_view name) const;

  std::vector<std::string> lines_;
};

}  // namespace pt::host
