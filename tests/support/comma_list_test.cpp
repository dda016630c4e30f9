/*
 * Checks how comma lists are read, written and searched, with a table of cases for each job.
 * SplitCommaList turns text into items, JoinCommaList does the reverse, and the round-trip test
 * ties the two together. The functions work on Windows-1251 bytes while the literals here are
 * UTF-8, so Cyrillic cases go through W first.
 */
#include "support/comma_list.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/cp1251.h"

namespace pt {
namespace {

using Items = std::vector<std::string>;

std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

TEST(CommaList, Reading) {
  struct Case {
    std::string text;
    Items items;
  };
  // Blanks and control characters separate items as a comma does, but a run of them makes no empty
  // item. The NUL case needs the explicit length 3, because a string built from the bare literal
  // would end at "a".
  const Case cases[] = {
      {"8 495, 123", {"8", "495", "123"}},
      {"", {}},
      {"   ", {}},
      {"\"\"", {""}},
      {"a,", {"a", ""}},
      {"a, ", {"a"}},  // the comma is not the end of the text
      {",", {"", ""}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"\"a b\",c", {"a b", "c"}},
      {"\"a,b\"", {"a,b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"\"\"", {"\""}},
      {"  x  ", {"x"}},
      {"a\tb\r\nc", {"a", "b", "c"}},
      {"\"a\"b", {"a", "b"}},
      {"\"unclosed item", {"unclosed item"}},
      {"111,222", {"111", "222"}},
      {W("МОСКВА, Тверь"), {W("МОСКВА"), W("Тверь")}},
      {std::string("a\0b", 3), {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitCommaList(c.text), c.items);
  }
}

TEST(CommaList, Writing) {
  struct Case {
    Items items;
    std::string text;
  };
  // A lone empty item must be written as a pair of quotes, because empty text reads back as no
  // items. Two empty items need just the comma between them.
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{"a", ""}, "a,"},
      {{"8", "495", "123"}, "8,495,123"},
      {{"a b"}, "\"a b\""},
      {{"a,b", "c"}, "\"a,b\",c"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"x\ty"}, "\"x\ty\""},
      {{"\x01"}, "\"\x01\""},
      {{W("Москва"), W("Нижний Новгород")}, W("Москва,\"Нижний Новгород\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JoinCommaList(c.items), c.text);
  }
}

TEST(CommaList, WrittenListsReadBackUnchanged) {
  const Items lists[] = {
      {},
      {""},
      {"", ""},
      {"a", "", ""},
      {"", "a"},
      {"8", "495", "123"},
      {" lead", "trail ", "in side", "\"", "\"\"", ",", "a,\"b\", c"},
      {W("Опер:.12"), W("Заказ № 345"), W("ёлка")},
  };
  for (const Items& items : lists) {
    const std::string text = JoinCommaList(items);
    SCOPED_TRACE(text);
    EXPECT_EQ(SplitCommaList(text), items);
  }
}

TEST(CommaList, FindIgnoresCase) {
  // Two items differ only in case, so a search for either must give the first one, 1 and not 3.
  // "ab" shows that a prefix of an item is no match.
  const Items items = {W("Москва"), W("тверь"), "ABC", W("ТВЕРЬ"), ""};
  struct Case {
    std::string item;
    int index;
  };
  const Case cases[] = {
      {W("МОСКВА"), 0}, {W("Тверь"), 1}, {"abc", 2}, {"", 4}, {W("Рязань"), -1}, {"ab", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(FindInCommaList(items, c.item), c.index);
  }
  EXPECT_EQ(FindInCommaList({}, "a"), -1);
}

}  // namespace
}  // namespace pt
