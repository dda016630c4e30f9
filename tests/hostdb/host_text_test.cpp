// The host's own texts and date-times (host/link) against the module's: the same Windows-1251
// bytes, letter case, comma lists, saved-state lines and date-time texts, byte for byte, so that
// the host reads and writes what the module writes and reads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "exchange/money_text.h"
#include "link/code_page.h"
#include "link/comma_list.h"
#include "link/cp1251_text.h"
#include "link/date_format.h"
#include "link/date_time.h"
#include "link/name_values.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/cp1251.h"
#include "support/date_format.h"
#include "support/date_time.h"
#include "support/name_value_list.h"
#include "support/numbers.h"

namespace pt::host {
namespace {

// Renders text for failure messages: bytes 0x21 to 0x7E and the blank stay as they are, the others
// become \xNN, so Windows-1251 letters and control bytes can be told apart on any terminal. The
// name-value test also compares texts in this form.
std::string Bytes(std::string_view text) {
  std::string shown;
  // The unsigned loop variable matters: a plain char may be signed, and 0xD2 would then reach %02X
  // as FFFFFFD2.
  for (unsigned char c : text) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7F ? "\\x%02X" : "%c", c);
    shown += hex;
  }
  return shown;
}

// Both directions are checked on the same pairs, so each case must convert without loss.
// Characters that cannot survive the trip belong in the next test.
TEST(HostCodePage, RoundTripsTheCodePage) {
  struct Case {
    std::string utf8;
    std::string cp1251;
  };
  // The explicit length of 3 keeps the zero byte inside the string; a plain literal would end at
  // "a".
  const Case cases[] = {
      {"Тверь, ул. Советская",
       "\xD2\xE2\xE5\xF0\xFC, \xF3\xEB. \xD1\xEE\xE2\xE5\xF2\xF1\xEA\xE0\xFF"},
      {"ёлка Ёж", "\xB8\xEB\xEA\xE0 \xA8\xE6"},
      {"Счет №5", "\xD1\xF7\xE5\xF2 \xB9\x35"},
      {"€ «» — Ђђ Її", "\x88 \xAB\xBB \x97 \x80\x90 \xAF\xBF"},
      {"\xC2\x98", "\x98"},  // the byte with no character travels as U+0098
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
    EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8) << Bytes(c.cp1251);
  }
  // Every byte, against the module's own table, and back.
  for (int b = 0; b < 256; ++b) {
    // Built with a count of one, so that byte 0 is a one-byte string and not an empty one.
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Cp1251ToUtf8(byte), pt::Cp1251ToUtf8(byte)) << Bytes(byte);
    // Coming back to the same byte shows that no two bytes share a character, including 0x98,
    // which has no character of its own.
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(byte)), byte) << Bytes(byte);
  }
}

// A well-formed character that the code page lacks costs one "?" whatever its length, while
// malformed input costs one "?" for each bad byte.
TEST(HostCodePage, CharactersWithoutAByteBecomeQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string cp1251;
  };
  // In "\xD0\xD0\x91" the first D0 is not followed by a continuation byte, so it alone becomes
  // "?". Reading resumes at the very next byte, where D0 91 is the letter Б, 0xC1. Skipping two
  // bytes there would lose that letter.
  const Case cases[] = {
      {"Grüße", "Gr??e"},             // letters the code page lacks, one "?" each
      {"a\xF0\x9F\x98\x80z", "a?z"},  // outside the basic plane
      {"a\xD0", "a?"},                // cut short at the end
      {"\xD0\xD0\x91", "?\xC1"},      // a lead byte without its continuation
      {"\xFF\x80x", "??x"},           // bytes that never start a character
      {"\xC0\xAF", "??"},             // an overlong "/"
      {"\xED\xA0\x80", "???"},        // a surrogate
      {"\xE2\x84", "??"},             // "№" cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << Bytes(c.utf8);
    // The line above pins the result itself; this one catches the module drifting away from the
    // host on the same input.
    EXPECT_EQ(Utf8ToCp1251(c.utf8), pt::Utf8ToCp1251(c.utf8)) << Bytes(c.utf8);
  }
}

TEST(HostLetterCase, MatchesTheModuleOnEveryByte) {
  // Besides the Russian alphabet the line holds the letters that lie outside its contiguous range
  // in the code page, Latin letters, and "№1", which has no case and must stay.
  EXPECT_EQ(UpperCase(Utf8ToCp1251("абвгдеёжзийклмнопрстуфхцчшщъыьэюя ђѓљњќћџўјґєїіѕ az №1")),
            Utf8ToCp1251("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ ЂЃЉЊЌЋЏЎЈҐЄЇІЅ AZ №1"));
  EXPECT_EQ(LowerCase(Utf8ToCp1251("ЁЛКА Ђ Ѕ QZ")), Utf8ToCp1251("ёлка ђ ѕ qz"));
  // All 256 byte values in one string, zero first, so the case functions have to go by the length
  // and not stop at a zero byte.
  std::string every;
  for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  EXPECT_EQ(UpperCase(every), pt::UpperCase(every));
  EXPECT_EQ(LowerCase(every), pt::LowerCase(every));
}

TEST(HostLetterCase, TrimsBytesAtOrBelowTheBlank) {
  struct Case {
    std::string text;
    std::string trimmed;
    std::string trimmedRight;
  };
  // Anything up to 0x20 is trimmed, control bytes and zero included, but only at the ends: the
  // blank within "a b" stays. TrimRight leaves the leading bytes alone.
  const Case cases[] = {
      {" \t\x01 a b\r\n", "a b", " \t\x01 a b"},
      {std::string("\0x\0", 3), "x", std::string("\0x", 2)},
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // a no-break space is not a blank
      {" \r\n ", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.text), c.trimmed) << Bytes(c.text);
    EXPECT_EQ(TrimRight(c.text), c.trimmedRight) << Bytes(c.text);
  }
}

TEST(HostCommaList, ReadsWhatTheModuleReads) {
  using Items = std::vector<std::string>;
  struct Case {
    std::string text;
    Items items;
  };
  // Blanks separate items as commas do, yet blanks around a comma add no empty item: " 812 , 495
  // 4822 " gives three. Two commas in a row, or one at the end, do give an empty item. A quote
  // opens a quoted item only at the item's start, so x"y is kept as written.
  const Case cases[] = {
      {"812,495", {"812", "495"}},
      {" 812 , 495  4822 ", {"812", "495", "4822"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {"\"A, B\" \"say \"\"hi\"\"\",c", {"A, B", "say \"hi\"", "c"}},
      {"\"\"", {""}},
      {"\"never closed, at all", {"never closed, at all"}},
      {"x\"y", {"x\"y"}},
      {"  \r\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommaList(c.text), c.items) << c.text;
    EXPECT_EQ(SplitCommaList(c.text), pt::SplitCommaList(c.text)) << c.text;
  }
}

// The same edits on the host's list and on the module's, from the same text: the texts they
// write and the values they read agree byte for byte.
TEST(HostNameValues, AgreesWithTheModulesList) {
  const std::string name = Utf8ToCp1251("Имя");
  struct Case {
    std::string text;
    // One edit drives both lists, so they cannot be given different changes by mistake.
    std::function<void(NameValueList&, pt::NameValueList&)> edit;
    std::vector<std::string> names;  // looked up in both afterwards
  };
  // The name and value are captured by copy because the returned function runs long after this
  // call has ended.
  auto set = [](std::string n, std::string v) {
    return [n, v](NameValueList& host, pt::NameValueList& module) {
      host.Set(n, v);
      module.Set(n, v);
    };
  };
  // No result is written out here; the module's list is the reference. The texts mix CR, LF and
  // CRLF line ends, blank lines, lines without "=", an empty name, a zero byte and names differing
  // only in letter case.
  const Case cases[] = {
      {"1=5\r\n2=20240305140700\r\n", set("1", "123"), {"1", "2", "3"}},
      {"1=12345\r\n2=x\r\n", set("1", "7"), {"1", "2"}},  // shorter, in place
      {"a=1\rb=2\nc=3\r\n\r\nd=4\n\r", set("e", "5"), {"a", "b", "c", "d", "e", ""}},
      {std::string("a=1\r\n\0b=2\r\n", 11), set("b", "3"), {"a", "b"}},
      {"a=1\r\nA=2\r\nb=3", set("A", ""), {"a", "b"}},  // the first "a" goes, the second stays
      {"no name here\r\n=empty name\r\nk=v=w\r\n", set("k", "x=y"), {"k", "", "no name here"}},
      {name + "=1\r\n", set(Utf8ToCp1251("ИМЯ"), "2"), {name, Utf8ToCp1251("имя")}},
      {"", set("1", "0"), {"1"}},
      {"", set("1", ""), {"1"}},
      {"\r\n\r\n", set("x", "1"), {"x", ""}},
  };
  for (const Case& c : cases) {
    NameValueList host(c.text);
    pt::NameValueList module(c.text);
    // Compared before the edit too, so a difference in reading the text is not mistaken for one in
    // Set.
    EXPECT_EQ(Bytes(host.Text()), Bytes(module.Text())) << Bytes(c.text);
    c.edit(host, module);
    EXPECT_EQ(Bytes(host.Text()), Bytes(module.Text())) << Bytes(c.text);
    // The names include some that the text never holds, such as "3" in the first case, so the
    // answers for an absent name are compared as well.
    for (const std::string& n : c.names) {
      EXPECT_EQ(host.Value(n), module.Value(n)) << Bytes(c.text) << " name " << Bytes(n);
      EXPECT_EQ(host.Has(n), module.Has(n)) << Bytes(c.text) << " name " << Bytes(n);
    }
  }
}

TEST(HostDateTime, TextsOfADateTimeAsTheModuleWritesThem) {
  struct Case {
    double time;
    std::string text14;
    std::string shown;  // "DD.MM.YY в HH:NN"
  };
  // EXPECT_TRUE and not ASSERT_TRUE, because a fatal assertion returns void and cannot stand in a
  // function that returns a value.
  auto at = [](pt::DateTimeParts parts) {
    double t = 0;
    EXPECT_TRUE(pt::TryEncodeDateTime(parts, t));
    return t;
  };
  // Times are days since 30.12.1899 with the time of day as the fraction. Before that day the
  // fraction still counts forward from midnight: -1.25 is one day back, then 0.25 of a day, 06:00.
  // 1e-10 of a day is about 9 microseconds, so 45356.0 - 1e-10 rounds up to midnight and must
  // carry into the date. Milliseconds are dropped from the text, so 23:59:59.999 stays on its day.
  // Values with no date give zeros.
  const Case cases[] = {
      {at({2024, 3, 5, 14, 7, 9, 0}), "20240305140709", "05.03.24 в 14:07"},
      {at({2024, 2, 29, 23, 59, 59, 999}), "20240229235959", "29.02.24 в 23:59"},
      {at({1899, 12, 29, 6, 0, 0, 0}), "18991229060000", "29.12.99 в 06:00"},  // -1.25
      {at({1, 1, 1, 0, 0, 0, 0}), "00010101000000", "01.01.01 в 00:00"},
      {at({9999, 12, 31, 23, 59, 59, 0}), "99991231235959", "31.12.99 в 23:59"},
      {45356.0 - 1e-10, "20240305000000", "05.03.24 в 00:00"},  // 24:00 is the next day
      {0.0, "18991230000000", "30.12.99 в 00:00"},
      {1e8, "00000000000000", "00.00.00 в 00:00"},
      {NAN, "00000000000000", "00.00.00 в 00:00"},
  };
  // The format goes in as Windows-1251 because its letter "в" is copied to the result byte for
  // byte.
  const std::string shown = Utf8ToCp1251("DD.MM.YY в HH:NN");
  for (const Case& c : cases) {
    EXPECT_EQ(DateTimeToText14(c.time), c.text14) << c.time;
    EXPECT_EQ(DateTimeToText14(c.time), pt::DateTimeToText14(c.time)) << c.time;
    EXPECT_EQ(FormatDateTime(shown, c.time), Utf8ToCp1251(c.shown)) << c.time;
    const DateTimeParts host = DecodeDateTime(c.time);
    const pt::DateTimeParts module = pt::DecodeDateTime(c.time);
    // Seven fields compared as one list, so a failure prints both dates whole.
    EXPECT_EQ(std::vector({host.year, host.month, host.day, host.hour, host.minute, host.second,
                           host.millisecond}),
              std::vector({module.year, module.month, module.day, module.hour, module.minute,
                           module.second, module.millisecond}))
        << c.time;
    // A NaN is unequal even to itself, so EXPECT_EQ would fail on two NaN results that agree.
    if (std::isfinite(c.time)) {
      EXPECT_EQ(TruncToMinute(c.time), pt::TruncToMinute(c.time)) << c.time;
    }
  }
}

TEST(HostDateTime, FormatsTheHostUsesAgreeWithTheModule) {
  double t = 0;
  ASSERT_TRUE(pt::TryEncodeDateTime({2005, 8, 1, 9, 4, 3, 0}, t));
  struct Case {
    std::string format;
    std::string shown;
  };
  // Letters count in either case, and a single letter drops the leading zero: "d.m.y" gives
  // 1.8.05. Text in quotes is copied, so the quoted h is not taken for the hour.
  const Case cases[] = {
      {"DD.MM.YYYY HH:NN", "01.08.2005 09:04"},
      {"dd.mm.yyyy hh:nn:ss", "01.08.2005 09:04:03"},
      {"nn:ss", "04:03"},
      {"d.m.y h:n:s", "1.8.05 9:4:3"},
      {"hh:mm", "09:04"},  // M after H is the minute
      {"\"at\" HH\"h\"", "at 09h"},
      {"YYYY-MM-DD\"", "2005-08-01"},  // a quote never closed
      {"Tx/AB", "Tx/AB"},              // other letters stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDateTime(c.format, t), c.shown) << c.format;
    EXPECT_EQ(FormatDateTime(c.format, t), pt::FormatDateTime(c.format, t)) << c.format;
  }
}

TEST(HostDateTime, NowReadsTheSameClockAsTheModule) {
  // Times are in days, so this allows two seconds. The clocks are read one after the other and can
  // differ slightly.
  EXPECT_NEAR(Now(), pt::Now(), 2.0 / 86400);
}

TEST(HostMoneyText, ReadsAmountsAsTheModuleReadsThem) {
  const std::string texts[] = {"12.5", " -3. ", "1.5E2", "+.5", "-.5",  "1.23456", "0",
                               "abc",  "inf",   "nan",   "",    "1e",   "0x10",    "--1",
                               "1 2",  "+-1",   ".",     "e5",  "1e30", " "};
  for (const std::string& text : texts) {
    // Both start from the same -1, so on refused text the two parsers must also agree on what they
    // leave in the result, and a "0" that was accepted but not stored would show.
    int64_t host = -1;
    pt::Money module = -1;
    EXPECT_EQ(TryParseMoney(text, host), pt::TryParseMoney(text, module)) << text;
    EXPECT_EQ(host, module) << text;
  }
}

}  // namespace
}  // namespace pt::host
