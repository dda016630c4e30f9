/*
 * Checks a list of name=value lines kept as text: how text is split into lines, how a name finds
 * its line, and how Set rewrites, appends or removes one. Small tables fix the individual rules,
 * then two randomized tests compare the list and the reader with plain loops that do the same work
 * one byte or one line at a time. The generators have fixed seeds, so a failing round or step can
 * be repeated.
 */
#include "support/name_value_list.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/cp1251.h"

namespace pt {
namespace {

using Lines = std::vector<std::string>;

// Literals here are UTF-8 while the list compares names as CP1251 bytes, so Cyrillic names and
// values must be converted first.
std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

Lines LinesOf(const NameValueList& list) {
  Lines lines;
  for (std::size_t i = 0; i < list.Count(); ++i) lines.push_back(list.Line(i));
  return lines;
}

TEST(NameValueList, SplitsAtCrLfCrOrLf) {
  struct Case {
    std::string text;
    Lines lines;
  };
  // A break ends a line and does not start another, so "\r\n" is one empty line and empty text is
  // none. The case with a zero byte passes its length of 14, since a plain literal would stop at
  // the zero.
  const Case cases[] = {
      {"a=1\r\nb=2\r\n", {"a=1", "b=2"}},
      {"a=1\rb=2", {"a=1", "b=2"}},
      {"a=1\nb=2\n", {"a=1", "b=2"}},
      {"a=1\r\n\r\nb=2", {"a=1", "", "b=2"}},
      {"a=1\n\rb=2", {"a=1", "", "b=2"}},  // LF then CR are two breaks
      {"a=1\r\r\n", {"a=1", ""}},
      {"", {}},
      {"\r\n", {""}},
      {"no break", {"no break"}},
      {std::string("a=1\r\nb=2\0c=3\r\n", 14), {"a=1", "b=2"}},  // the text ends at a zero byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const NameValueList list(c.text);
    EXPECT_EQ(LinesOf(list), c.lines);
    std::string written;
    // Text ends each line with CR LF whatever break was read: "a=1\rb=2" comes back as
    // "a=1\r\nb=2\r\n".
    for (const std::string& line : c.lines) written += line + "\r\n";
    EXPECT_EQ(list.Text(), written);
  }
}

// Long lines are searched for their breaks sixteen bytes at a time: breaks of every kind at every
// place around those blocks, and bytes that only look like breaks (above 127), split as one byte
// at a time would split them.
TEST(NameValueList, SplitsLongLinesWhereverTheirBreaksFall) {
  std::mt19937 random(7);
  // The bytes 8D and 8A are CR and LF with the top bit set, which a careless block comparison
  // could mistake for breaks. Pieces of 16 and 15 bytes shift the breaks across the block borders.
  const std::string pieces[] = {"\r\n",           "\r",   "\n",   "=",   "x",
                                "\x8D",           "\x8A", "\xFF", "a=b", "0123456789ABCDEF",
                                "0123456789abcde"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 80);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    Lines expected;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = pos;
      while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
      expected.push_back(text.substr(pos, end - pos));
      pos = end;
      // These two checks in this order take CR LF as one break, a lone CR or LF as one, and LF CR
      // as two, because the CR is left for the next turn.
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(LinesOf(NameValueList(text)), expected);
    NameValueReader reader(text);
    std::string_view line;
    std::size_t nameLength = 0;
    for (const std::string& want : expected) {
      ASSERT_TRUE(reader.Next(line, nameLength));
      EXPECT_EQ(line, want);
      // A line without "=" gives npos on both sides, so the reader must report that value and not
      // the line length.
      EXPECT_EQ(nameLength, want.find('='));
    }
    EXPECT_FALSE(reader.Next(line, nameLength));
  }
}

TEST(NameValueList, LooksUpTheFirstLineByNameIgnoringCase) {
  // The first match wins, so "name" reads V1 and not V2. The value starts after the first "=",
  // giving "a=b" for x. Blanks belong to the name, and the empty name matches "=empty".
  const NameValueList list(
      W("Name=V1\r\nname=V2\r\nx=a=b\r\nnoequals\r\n=empty\r\nЁлка=ель\r\nh.count=3\r\nspace "
        "=s\r\n"));
  struct Case {
    std::string name;
    bool has;
    std::string value;
  };
  const Case cases[] = {
      {"NAME", true, "V1"}, {"x", true, "a=b"},          {"noequals", false, ""},
      {"", true, "empty"},  {W("ёЛКА"), true, W("ель")}, {"H.Count", true, "3"},
      {"space", false, ""}, {"space ", true, "s"},       {"missing", false, ""},
      {"Nam", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.Has(c.name), c.has);
    EXPECT_EQ(list.Value(c.name), c.value);
  }
}

TEST(NameValueList, SetReplacesInPlaceAppendsOrRemoves) {
  struct Case {
    const char* what;
    std::string name;
    std::string value;
    std::string after;
    std::string valueAfter;  // what the name reads afterwards
  };
  const std::string start = "a=1\r\nB=22\r\nc=3\r\nb=dup\r\nplain\r\n";
  // A replaced line takes the caller's spelling of the name, so setting b turns "B=22" into "b=7".
  // Removing that line uncovers the later duplicate, and b then reads "dup".
  const Case cases[] = {
      {"shorter value in place", "b", "7", "a=1\r\nb=7\r\nc=3\r\nb=dup\r\nplain\r\n", "7"},
      {"longer value in place", "B", "a long value",
       "a=1\r\nB=a long value\r\nc=3\r\nb=dup\r\nplain\r\n", "a long value"},
      {"value holding =", "c", "x=y", "a=1\r\nB=22\r\nc=x=y\r\nb=dup\r\nplain\r\n", "x=y"},
      {"new name appended", "d", "4", start + "d=4\r\n", "4"},
      {"empty value removes the first", "b", "", "a=1\r\nc=3\r\nb=dup\r\nplain\r\n", "dup"},
      {"empty value of an absent name", "zz", "", start, ""},
      {"line without = is not a name", "plain", "p", start + "plain=p\r\n", "p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameValueList list(start);
    list.Set(c.name, c.value);
    EXPECT_EQ(list.Text(), c.after);
    EXPECT_EQ(list.Value(c.name), c.valueAfter);
  }
}

TEST(NameValueList, LineFollowsChanges) {
  NameValueList list("a=1\r\nb=2");
  EXPECT_EQ(list.Line(1), "b=2");
  list.Set("b", "3");
  EXPECT_EQ(list.Line(1), "b=3");
  list.Set("a", "");
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Line(0), "b=3");
  EXPECT_THROW(list.Line(1), std::out_of_range);
  list.Clear();
  EXPECT_EQ(list.Text(), "");
  EXPECT_FALSE(list.Has("b"));
}

// The list against a plain vector of lines doing the same operations the simple way.
TEST(NameValueList, AgreesWithASimpleModelOverManyChanges) {
  std::mt19937 random(12345);
  // Pairs that differ only in case, in Latin and Cyrillic, must meet in one line, and the empty
  // name takes part as well.
  const std::vector<std::string> names = {"0",       "1",       "H.Count", "h.count", "99.-1",
                                          W("Ключ"), W("КЛЮЧ"), "x",       "X",       ""};
  Lines model;
  NameValueList list;
  auto modelFind = [&](const std::string& name) -> int {
    for (std::size_t i = 0; i < model.size(); ++i) {
      const std::size_t eq = model[i].find('=');
      if (eq != std::string::npos && SameText(model[i].substr(0, eq), name)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  };
  for (int step = 0; step < 5000; ++step) {
    const std::string& name = names[random() % names.size()];
    std::string value;
    // About a quarter of the steps leave the value empty, which removes the name; the random
    // length can also be 0.
    if (random() % 4 != 0) value.assign(random() % 300, static_cast<char>('a' + random() % 26));
    const int i = modelFind(name);
    if (value.empty()) {
      if (i >= 0) model.erase(model.begin() + i);
    } else if (i >= 0) {
      model[i] = name + "=" + value;
    } else {
      model.push_back(name + "=" + value);
    }
    list.Set(name, value);
    // An empty result after a removal is right only because the list starts empty and Set never
    // adds a second line for a name it already holds.
    ASSERT_EQ(list.Value(name), value) << "step " << step;
    // Comparing whole lists is slow, so it is done every 97 steps. The values hold letters only,
    // so the written text must split back into the same lines.
    if (step % 97 == 0) {
      ASSERT_EQ(LinesOf(list), model) << "step " << step;
      const NameValueList reread(list.Text());
      ASSERT_EQ(LinesOf(reread), model) << "step " << step;
    }
  }
  EXPECT_EQ(LinesOf(list), model);
}

}  // namespace
}  // namespace pt
