// printf-like formats of the system's texts: "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d, u, x, X, s and f, "*" for an index, width or precision taken from the
// arguments, and "%%" for a percent sign. A format that does not fit its arguments throws
// ConvertError.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "support/errors.h"

namespace pt {

// One argument of Format: an integer, a floating-point number or a text. A text given as a
// string_view, C string or std::string lvalue is referred to, not copied, and must outlive the
// call; a std::string rvalue is kept (shared by the argument's copies).
class FormatArg {
 public:
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value) {
    if constexpr (std::is_signed_v<T>) {
      if constexpr (sizeof(T) <= 4) {
        value_ = static_cast<std::int32_t>(value);
      } else {
        value_ = static_cast<std::int64_t>(value);
      }
    } else if constexpr (sizeof(T) <= 4) {
      value_ = static_cast<std::uint32_t>(value);
    } else {
      value_ = static_cast<std::uint64_t>(value);
    }
  }
  template <std::floating_point T>
  FormatArg(T value) : value_(static_cast<double>(value)) {}
  FormatArg(std::string_view text) : value_(text) {}
  FormatArg(const char* text) : value_(std::string_view(text ? text : "")) {}
  FormatArg(const std::string& text) : value_(std::string_view(text)) {}
  FormatArg(std::string&& text)
      : owned_(std::make_shared<const std::string>(std::move(text))),
        value_(std::string_view(*owned_)) {}

  using Value = std::variant<std::int32_t, std::int64_t, std::uint32_t, std::uint64_t, double,
                             std::string_view>;
  const Value& value() const { return value_; }

 private:
  std::shared_ptr<const std::string> owned_;  // declared first: value_ may view into it
  Value value_;
};

// Conversions, each "%" [index ":"] ["-"] [width] ["." precision] type (type letters in either
// case):
//   d  a signed integer; the precision is the least number of digits (zeros in front, after the
//      sign): "%2.2d" of 5 gives "05"
//   u  an integer read as unsigned of its own width (-1 as an int32 gives 4294967295)
//   x  an integer in hexadecimal, read as unsigned like u; small letters for x, capitals for X;
//      the precision is the least number of digits
//   s  a text; the precision is the most characters taken
//   f  a floating-point number with "." as the point and precision digits after it (2 by
//      default), taken from its first 18 significant decimal digits and rounded with halves away
//      from zero ("%.1f" of 2.25 gives 2.3; 2.675 is stored a little below and gives 2.67 with
//      "%.2f"); a value that rounds to zero has no sign; NAN, INF and -INF
// The width pads with blanks on the left, or on the right after "-". The index (zero-based)
// names the argument; the conversions after it go on with the following arguments. "*" as
// index, width or precision takes an integer argument in that place (a negative width pads on
// the right). "%%" is one percent sign. Anything else throws ConvertError: an unknown type, an
// argument of the wrong kind (s for a number, d or u or x for a text or a float, f for an
// integer or a text), too few arguments, or a format that ends inside a conversion.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);
std::string Format(std::string_view format, const std::vector<FormatArg>& args);

}  // namespace pt
