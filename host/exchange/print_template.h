// The host's print templates. A template is text with fields written {\Name   } or
// {\Name,"format"}: the field's width is the length of its braces' text, braces included. Filling
// asks one value per field and lays it into the field's columns, left-aligned; a value that does
// not fit continues on the following lines in the same columns, broken between words. Texts are
// Windows-1251.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pt::host {

// A value as the module answers it in a value record (type 1 text, 2 int32, 5 date-time), or none.
struct TemplateValue {
  enum class Kind { kNone, kText, kInt, kDateTime };
  Kind kind = Kind::kNone;
  std::string text;
  int32_t number = 0;
  double time = 0;
};

struct TemplateField {
  std::string name;
  std::string format;  // empty: the value's own form
  size_t line = 0;
  size_t column = 0;
  size_t width = 0;
};

class PrintTemplate {
 public:
  // Lines may end in CR LF, LF or CR; a "{\" without its "}" on the same line is plain text.
  static PrintTemplate Parse(std::string_view text);
  // Reads a template file; a file that is valid UTF-8 with letters beyond ASCII is taken as UTF-8,
  // any other as Windows-1251. Throws std::runtime_error naming the file when it cannot be read.
  static PrintTemplate Load(const std::string& path);

  const std::vector<TemplateField>& Fields() const { return fields_; }
  // The filled text, lines ended by CR LF, trailing blanks of each line removed.
  std::string Fill(const std::function<TemplateValue(const TemplateField&)>& valueOf) const;

  // A value in the field's format: a date-time with the letters DD MM YYYY HH NN SS (quoted text
  // copied; "DD.MM.YYYY HH:NN" by default), a number with one printf conversion (%d, %5d, %-5d,
  // %05d), a text with %s.
  static std::string Format(const TemplateValue& value, const std::string& format);
  // A line of a value cut into pieces of at most `width` characters at blanks; a word longer than
  // the width is cut inside.
  static std::vector<std::string> WrapWords(const std::string& text, size_t width);

 private:
  std::vector<std::string> lines_;
  std::vector<TemplateField> fields_;
};

}  // namespace pt::host
