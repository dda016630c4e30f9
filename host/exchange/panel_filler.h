// The host's filling of the module's information-panel templates. A placeholder is "%" and a name
// (letters, digits, "_"), optionally followed by a display format in brackets: "%Account_ID",
// "%Account_Summ[0.000]". Names match whatever their letter case; "%%" is one percent sign. A
// name the host has no value for is left as written, so that a template's mistake shows on the
// panel; a name it knows without a value (no last service yet) gives nothing. Values are put
// into the HTML escaped. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pt::host {

struct PanelValue {
  enum class Kind { kNone, kText, kNumber, kMoney, kDateTime };
  Kind kind = Kind::kNone;
  std::string text;    // kText, Windows-1251
  int64_t number = 0;  // kNumber; kMoney in 1/10000 of the unit
  double time = 0;     // kDateTime, days since 30 December 1899

  static PanelValue Text(std::string cp1251);
  static PanelValue Number(int64_t n);
  static PanelValue Money(int64_t amount);
  static PanelValue DateTime(double time);
};

// The values of one panel by name, letter case ignored.
class PanelValues {
 public:
  void Set(std::string_view name, PanelValue value);
  const PanelValue* Find(std::string_view name) const;  // nullptr: not a name the host knows

 private:
  std::map<std::string, PanelValue> byName_;  // ASCII upper case
};

// A value in a display format:
//   empty          the value's own form: a text as it stands, a number in decimal, money with
//                  two decimals ("12.50"), a date-time as "DD.MM.YYYY HH:NN"
//   "0.000"        a number with as many decimals as there are places after the point ("0" or
//                  "#"), rounded half away from zero; also a text that reads as a number
//   "%0:s", "%s"   a text format: the value's own form in place of the conversion
//   other          a date-time format ("DD.MM.YY в HH:NN", letters of FormatDateTime)
// A format that does not suit the value gives the value's own form; no value gives nothing.
std::string FormatPanelValue(const PanelValue& value, std::string_view format);

// The document with its placeholders filled.
std::string FillPanel(std::string_view document, const PanelValues& values);

// A filled document for a browser: converted to UTF-8, its charset declaration made utf-8.
std::string PanelForBrowser(std::string_view filledCp1251);

}  // namespace pt::host
