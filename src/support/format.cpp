/*
 * Expands a format by copying literal text and handing each percent sign to a conversion parser,
 * which reads the optional index, width and precision, fetches the argument and pads the resulting
 * piece. Both Format overloads run the same single-use Formatter. Its position in the format only
 * moves forward, while its argument position can be set anew by an index. Any mismatch ends in a
 * ConvertError, so a caller gets either the whole text or none. Numbers are turned into digits
 * here, with snprintf used just to obtain a float's decimal digits.
 */
#include "support/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pt {
namespace {

// Also keeps ReadNumber from overflowing: the value is checked after each digit, so it is at most
// 65535 before the next multiplication by 10.
constexpr int kMaxWidth = 65535;

[[noreturn]] void Fail(std::string_view format) {
  throw ConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

// Refers to the caller's format and arguments without copying them, so both have to outlive it.
// Run moves the output away, so an object serves one call.
class Formatter {
 public:
  Formatter(std::string_view format, const FormatArg* args, std::size_t count)
      : format_(format), args_(args), count_(count) {}

  std::string Run() {
    out_.reserve(format_.size() + 16);
    while (pos_ < format_.size()) {
      const std::size_t percent = format_.find('%', pos_);
      if (percent == std::string_view::npos) {
        out_.append(format_.substr(pos_));
        break;
      }
      out_.append(format_.substr(pos_, percent - pos_));
      pos_ = percent + 1;
      // Starts just after the percent sign and leaves the position after the type letter, or after
      // the second percent sign.
      Conversion();
    }
    return std::move(out_);
  }

 private:
  // Throws at the end of the format, which is how a conversion cut short is detected; the parsing
  // code can therefore look ahead without its own bounds checks.
  char Peek() const {
    if (pos_ >= format_.size()) Fail(format_);
    return format_[pos_];
  }

  const FormatArg::Value& NextArg() {
    // Also catches an index beyond the arguments, since the index itself is stored unchecked.
    if (next_ >= count_) Fail(format_);
    return args_[next_++].value();
  }

  // An integer argument for "*".
  int StarArg() {
    const FormatArg::Value& v = NextArg();
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    Fail(format_);
  }

  // Digits or "*" at the current position; false when there is neither.
  bool ReadNumber(int& value) {
    // When it returns false, neither the position nor value has changed.
    if (Peek() == '*') {
      ++pos_;
      value = StarArg();
      return true;
    }
    if (Peek() < '0' || Peek() > '9') return false;
    value = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      value = value * 10 + (format_[pos_++] - '0');
      if (value > kMaxWidth) Fail(format_);
    }
    return true;
  }

  void Conversion() {
    if (Peek() == '%') {
      out_.push_back('%');
      ++pos_;
      return;
    }
    int number = 0;
    // The first number may be an index or a width, and only a colon after it tells which. In
    // "%1:5d" the 1 becomes the index and the 5 is then read as the width.
    bool hasNumber = ReadNumber(number);
    if (hasNumber && Peek() == ':') {
      ++pos_;
      // Only "*" can bring a negative number here, as ReadNumber takes no sign.
      if (number < 0) Fail(format_);
      next_ = static_cast<std::size_t>(number);
      hasNumber = false;
    }
    bool left = false;
    // A number already read as the width rules out a later "-": in "%5-d" the minus is taken for
    // the type and throws.
    if (!hasNumber) {
      if (Peek() == '-') {
        left = true;
        ++pos_;
      }
      hasNumber = ReadNumber(number);
    }
    int width = 0;
    if (hasNumber) {
      if (number < 0) {
        left = true;
        number = -number;
      }
      if (number > kMaxWidth) Fail(format_);
      width = number;
    }
    // Arguments for "*" are consumed in the order written, so "%*.*f" takes width, precision and
    // then the value. A point without a number means precision 0, while a negative "*" precision
    // counts as none given.
    int precision = -1;
    if (Peek() == '.') {
      ++pos_;
      precision = 0;
      if (ReadNumber(number)) precision = number < 0 ? -1 : number;
      if (precision > kMaxWidth) Fail(format_);
    }
    const char type = Peek();
    ++pos_;
    std::string piece;
    switch (type) {
      case 'd':
      case 'D':
        piece = Signed(NextArg(), precision);
        break;
      case 'u':
      case 'U':
        piece = Unsigned(NextArg(), precision, 10, false);
        break;
      case 'x':
        piece = Unsigned(NextArg(), precision, 16, false);
        break;
      case 'X':
        piece = Unsigned(NextArg(), precision, 16, true);
        break;
      case 's':
      case 'S':
        piece = Text(NextArg(), precision);
        break;
      case 'f':
      case 'F':
        piece = Fixed(NextArg(), precision < 0 ? 2 : precision);
        break;
      default:
        Fail(format_);
    }
    // The width is a minimum: a longer piece goes out uncut.
    const std::size_t w = static_cast<std::size_t>(width);
    if (piece.size() >= w) {
      out_.append(piece);
    } else if (left) {
      out_.append(piece);
      out_.append(w - piece.size(), ' ');
    } else {
      out_.append(w - piece.size(), ' ');
      out_.append(piece);
    }
  }

  // Writes digits backwards from the end of the buffer; 24 characters hold the 20 decimal digits
  // of the largest 64-bit value. The do loop makes zero print as "0". Precision zeros go into the
  // string, as there may be far more of them than the buffer holds.
  static std::string Digits(std::uint64_t magnitude, int base, bool capitals, int precision) {
    const char* digits = capitals ? "0123456789ABCDEF" : "0123456789abcdef";
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    do {
      *--p = digits[magnitude % static_cast<unsigned>(base)];
      magnitude /= static_cast<unsigned>(base);
    } while (magnitude != 0);
    const std::size_t length = static_cast<std::size_t>(end - p);
    std::string s;
    if (precision > 0 && static_cast<std::size_t>(precision) > length) {
      s.assign(static_cast<std::size_t>(precision) - length, '0');
    }
    s.append(p, length);
    return s;
  }

  // The magnitude is negated as an unsigned number, because the lowest int64 has no positive
  // counterpart. The minus is added after the zeros, so "%.2d" of -5 gives "-05".
  std::string Signed(const FormatArg::Value& v, int precision) const {
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (const auto* i32 = std::get_if<std::int32_t>(&v)) {
      negative = *i32 < 0;
      magnitude = negative ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(*i32))
                           : static_cast<std::uint64_t>(*i32);
    } else if (const auto* i64 = std::get_if<std::int64_t>(&v)) {
      negative = *i64 < 0;
      magnitude =
          negative ? 0 - static_cast<std::uint64_t>(*i64) : static_cast<std::uint64_t>(*i64);
    } else if (const auto* u32 = std::get_if<std::uint32_t>(&v)) {
      magnitude = *u32;
    } else if (const auto* u64 = std::get_if<std::uint64_t>(&v)) {
      magnitude = *u64;
    } else {
      Fail(format_);
    }
    std::string digits = Digits(magnitude, 10, false, precision);
    return negative ? "-" + digits : digits;
  }

  std::string Unsigned(const FormatArg::Value& v, int precision, int base, bool capitals) const {
    std::uint64_t value = 0;
    if (const auto* i32 = std::get_if<std::int32_t>(&v)) {
      // Goes through uint32 to avoid sign extension: -1 in hexadecimal is eight f's, not sixteen.
      value = static_cast<std::uint32_t>(*i32);
    } else if (const auto* i64 = std::get_if<std::int64_t>(&v)) {
      value = static_cast<std::uint64_t>(*i64);
    } else if (const auto* u32 = std::get_if<std::uint32_t>(&v)) {
      value = *u32;
    } else if (const auto* u64 = std::get_if<std::uint64_t>(&v)) {
      value = *u64;
    } else {
      Fail(format_);
    }
    return Digits(value, base, capitals, precision);
  }

  std::string Text(const FormatArg::Value& v, int precision) const {
    const auto* view = std::get_if<std::string_view>(&v);
    if (view == nullptr) Fail(format_);
    std::string_view text = *view;
    // The precision counts bytes, and -1 leaves the text whole.
    if (precision >= 0 && text.size() > static_cast<std::size_t>(precision)) {
      text = text.substr(0, static_cast<std::size_t>(precision));
    }
    return std::string(text);
  }

  std::string Fixed(const FormatArg::Value& v, int precision) const {
    const auto* d = std::get_if<double>(&v);
    if (d == nullptr) Fail(format_);
    return FixedPoint(*d, precision);
  }

  // The value's first 18 significant decimal digits, rounded at the last decimal wanted with
  // halves away from zero.
  static std::string FixedPoint(double value, int precision) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buf[40];
    // Without a sign the layout is fixed: one digit, the point, 17 digits, "e", and the exponent
    // from position 20.
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));  // d.ddddddddddddddddde+XX
    std::string digits;
    digits.push_back(buf[0]);
    digits.append(buf + 2, 17);
    const int exponent = std::atoi(buf + 20);
    // Digits before the point: exponent + 1; digits kept: those and the decimals.
    long long intDigits = exponent + 1;
    // For 2.25 with one decimal, intDigits is 1 and keep is 2: "22" is kept, the next digit 5
    // rounds it to "23", and the result is "2.3".
    const long long keep = intDigits + precision;
    std::string kept;
    bool roundUp = false;
    if (keep > 0) {
      for (long long i = 0; i < keep; ++i) {
        kept.push_back(i < static_cast<long long>(digits.size()) ? digits[i] : '0');
      }
      roundUp = keep < static_cast<long long>(digits.size()) && digits[keep] >= '5';
    } else {
      // No digit is kept here, but the first one may still round up into the last decimal: 0.006
      // with two decimals becomes "0.01". With keep below 0 the value is too small for that.
      roundUp = keep == 0 && digits[0] >= '5';
    }
    if (roundUp) {
      long long i = static_cast<long long>(kept.size()) - 1;
      while (i >= 0 && kept[i] == '9') kept[i--] = '0';
      if (i >= 0) {
        ++kept[i];
      } else {
        // The carry ran through all the nines, so the number gains a digit: 9.99 with one decimal
        // goes from "99" to "100" and prints "10.0".
        kept.insert(kept.begin(), '1');
        ++intDigits;
      }
    }
    // Zeros in front up to one digit before the point and all the decimals.
    const long long total = (intDigits > 0 ? intDigits : 1) + precision;
    // 0.05 with two decimals keeps just "5"; filling it to "005" lets the split below give "0.05".
    if (static_cast<long long>(kept.size()) < total) kept.insert(0, total - kept.size(), '0');
    std::string out;
    // Looks at the rounded digits, not the value, so -0.004 with two decimals prints "0.00".
    if (value < 0 && kept.find_first_not_of('0') != std::string::npos) out.push_back('-');
    out.append(kept, 0, kept.size() - precision);
    if (precision > 0) {
      out.push_back('.');
      out.append(kept, kept.size() - precision, std::string::npos);
    }
    return out;
  }

  std::string_view format_;
  const FormatArg* args_;
  std::size_t count_;
  std::size_t pos_ = 0;
  // The argument the next conversion takes; after an index, counting goes on from there.
  std::size_t next_ = 0;
  std::string out_;
};

}  // namespace

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  return Formatter(format, args.begin(), args.size()).Run();
}

std::string Format(std::string_view format, const std::vector<FormatArg>& args) {
  return Formatter(format, args.data(), args.size()).Run();
}

}  // namespace pt
