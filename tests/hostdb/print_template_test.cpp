// The host's print templates: field widths from the braces, formats, and values that do not fit.
#include "exchange/print_template.h"

#include <gtest/gtest.h>

#include <map>

namespace pt::host {
namespace {

// The kind has to be set along with the matching member, since it says which member holds the
// value.
TemplateValue Text(const std::string& t) {
  TemplateValue v;
  v.kind = TemplateValue::Kind::kText;
  v.text = t;
  return v;
}

TemplateValue Number(int32_t n) {
  TemplateValue v;
  v.kind = TemplateValue::Kind::kInt;
  v.number = n;
  return v;
}

TEST(PrintTemplate, FieldsTakeTheWidthOfTheirBraces) {
  // Two blanks, "No" and a blank put the first brace at column 5. The width counts both braces,
  // the backslash and the padding: 12 for "{\Norder   }".
  const auto t =
      PrintTemplate::Parse("  No {\\Norder   } at {\\OrderTime,\"DD.MM.YYYY HH:NN\"}\r\n");
  ASSERT_EQ(t.Fields().size(), 2u);
  EXPECT_EQ(t.Fields()[0].name, "Norder");
  EXPECT_EQ(t.Fields()[0].column, 5u);
  EXPECT_EQ(t.Fields()[0].width, std::string("{\\Norder   }").size());
  EXPECT_EQ(t.Fields()[1].name, "OrderTime");
  EXPECT_EQ(t.Fields()[1].format, "DD.MM.YYYY HH:NN");
}

TEST(PrintTemplate, ValuesAreLaidIntoTheirColumns) {
  struct Case {
    std::string templateText;
    std::map<std::string, TemplateValue> values;
    std::string printed;
  };
  TemplateValue time;
  time.kind = TemplateValue::Kind::kDateTime;
  // The decimals stop about 3 microseconds short of 12:30, so the time has to be rounded, not cut,
  // or it would print 12:29.
  time.time = 38574.5208333333;  // 10.08.2005 12:30
  // "{\A }" is 5 wide, so "abcdefgh" prints "abcde" and "fgh" goes on a second line under the same
  // column, without the template's own text. Blanks at the end of a line are dropped.
  const Case cases[] = {
      {"[{\\A    }]", {{"A", Text("ab")}}, "[ab      ]\r\n"},
      {"[{\\A }]{\\B  }", {{"A", Text("abcdefgh")}, {"B", Text("x")}}, "[abcde]x\r\n fgh\r\n"},
      // A value continues between words; a word longer than the field is cut.
      {"[{\\A     }]", {{"A", Text("ab cd efgh")}}, "[ab cd    ]\r\n efgh\r\n"},
      {"[{\\A     }]", {{"A", Text("MOSKVA, ZAKAZ 345")}}, "[MOSKVA,  ]\r\n ZAKAZ 345\r\n"},
      {"{\\N,\"%05d\"}", {{"N", Number(42)}}, "00042\r\n"},
      {"{\\N,\"%d\"  }", {{"N", Text("")}}, "\r\n"},
      {"{\\T,\"DD.MM.YYYY HH:NN\"}", {{"T", time}}, "10.08.2005 12:30\r\n"},
      {"{\\T,\"\"\"at\"\" HH\"}", {{"T", time}}, "at 12\r\n"},
      {"{\\H        }", {{"H", Text("line one\r\nline two")}}, "line one\r\nline two\r\n"},
      {"x {\\Missing}", {}, "x\r\n"},
  };
  for (const Case& c : cases) {
    const auto t = PrintTemplate::Parse(c.templateText);
    const std::string printed = t.Fill([&](const TemplateField& f) {
      auto it = c.values.find(f.name);
      // A name without a value yields a default TemplateValue, which prints as nothing.
      return it == c.values.end() ? TemplateValue{} : it->second;
    });
    EXPECT_EQ(printed, c.printed) << c.templateText;
  }
}

// A template's conversion may ask any width; the value still comes whole and at once.
TEST(PrintTemplate, ConversionWidthsAreCappedAndMalformedOnesCopied) {
  const std::string longText(1000, 'x');
  struct Case {
    TemplateValue value;
    std::string format;
    std::string formatted;
  };
  // Width and precision stop at 255: 253 zeros and "42". The cap limits padding only, so a text of
  // 1000 characters comes out whole, and only an explicit precision such as %.3s shortens it.
  const Case cases[] = {
      {Number(42), "%0303050563d", std::string(253, '0') + "42"},
      {Number(42), "%99999999999999999999d", std::string(253, ' ') + "42"},
      {Number(-7), "%-4d|", "-7  |"},
      {Number(5), "%.600d", std::string(254, '0') + "5"},
      {Text("abcdef"), "[%.3s]", "[abc]"},
      {Text(longText), "%-5s", longText},
      {Text(longText), "%300s", longText},
      {Number(7), "%5-5d", "%5-5d"},
      {Number(7), "%1.2.3d", "%1.2.3d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintTemplate::Format(c.value, c.format), c.formatted) << c.format;
  }
}

}  // namespace
}  // namespace pt::host
