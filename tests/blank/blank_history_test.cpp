#include "blank/blank_history.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "blank/blank_test_support.h"
#include "support/date_time.h"
#include "support/errors.h"

namespace pt {
namespace {

using test::At;
using test::W;

struct Entry {
  double time;
  std::string text;
};

std::vector<Entry> Entries(const tBlankHistory& h) {
  std::vector<Entry> out;
  for (int32_t i = 0; i < h.Count(); ++i) {
    Entry e{};
    EXPECT_TRUE(h.GetItem(i, e.time, e.text));
    out.push_back(e);
  }
  return out;
}

// Times are compared as 14-digit text, so rounding below a second in the double doesn't matter.
// The ASSERT leaves just this helper, and the calling test goes on.
void ExpectEntry(const tBlankHistory& h, int32_t index, double time, std::string_view text) {
  double t = -1;
  std::string s;
  ASSERT_TRUE(h.GetItem(index, t, s)) << index;
  EXPECT_EQ(DateTimeToText14(t), DateTimeToText14(time)) << index;
  EXPECT_EQ(s, text) << index;
}

TEST(BlankHistory, AddSortsByTimeThenTextIgnoringCaseAndKeepsDuplicates) {
  tBlankHistory h;
  const double t = At(2005, 8, 10, 12, 0, 0);
  h.Add("B", t);
  // Add returns the index where the entry landed. "a" goes in front of "B" although its byte value
  // is higher, which shows that case is ignored.
  EXPECT_EQ(h.Add("a", t), 0);
  h.Add("a", t);
  // Times count in days, so 1.0 / 86400 is one second; the earlier time wins over the text order.
  EXPECT_EQ(h.Add("early", t - 1.0 / 86400), 0);
  ASSERT_EQ(h.Count(), 4);
  ExpectEntry(h, 0, t - 1.0 / 86400, "early");
  ExpectEntry(h, 1, t, "a");
  ExpectEntry(h, 2, t, "a");
  ExpectEntry(h, 3, t, "B");
  EXPECT_EQ(h.Line(3), "20050810120000|B");
}

// Lines that arrive out of time order take their place among the others, whichever way they come:
// loaded items from several hours (one past its hour's end), and added entries with and without a
// valid time.
TEST(BlankHistory, LinesOutOfOrderTakeTheirPlaceByTime) {
  tBlankHistory loaded;
  // I9999 is 99 minutes and 99 seconds, or 6039 seconds, so "c" lands at 12:00:00 + 1:40:39 =
  // 13:40:39. The 11 o'clock lines come later in the input but have to end up first.
  loaded.LoadFromCompact(std::vector<std::string>{"H2005081012", "I0130b", "I0030a", "I9999c",
                                                  "H2005081011", "I5959z", "I0130B"});
  const std::vector<std::string> expected = {"20050810110130|B", "20050810115959|z",
                                             "20050810120030|a", "20050810120130|b",
                                             "20050810134039|c"};
  ASSERT_EQ(loaded.Count(), 5);
  for (int32_t i = 0; i < loaded.Count(); ++i) EXPECT_EQ(loaded.Line(i), expected[i]) << i;

  tBlankHistory added;
  added.Add("b", At(2005, 8, 10, 12, 1, 30));
  // This many days lies far outside the calendar. The entry is kept with a stamp of fourteen
  // zeros, which sorts before every real time.
  added.Add("lost", 1e12);
  added.Add("A", At(2005, 8, 10, 12, 1, 30));
  added.Add("c", At(2004, 1, 1));
  added.Add("d", At(2005, 8, 10, 12, 1, 29));
  const std::vector<std::string> order = {"00000000000000|lost", "20040101000000|c",
                                          "20050810120129|d", "20050810120130|A",
                                          "20050810120130|b"};
  ASSERT_EQ(added.Count(), 5);
  for (int32_t i = 0; i < added.Count(); ++i) EXPECT_EQ(added.Line(i), order[i]) << i;
}

TEST(BlankHistory, AddDropsTheFractionOfASecond) {
  tBlankHistory h;
  // The 700 milliseconds are cut off, not rounded up to second 31.
  h.Add("x", At(2005, 8, 10, 10, 15, 30, 700));
  ExpectEntry(h, 0, At(2005, 8, 10, 10, 15, 30), "x");
}

// The bar that ends the time digits is the first one in the line, so later bars belong to the text
// and need no escaping.
TEST(BlankHistory, GetItemSplitsAtTheFirstSeparatorOnly) {
  tBlankHistory h;
  h.Add("a|b|c", At(2005, 8, 10, 9, 0, 0));
  ExpectEntry(h, 0, At(2005, 8, 10, 9, 0, 0), "a|b|c");
}

TEST(BlankHistory, GetItemOutOfRangeGivesNothing) {
  tBlankHistory h;
  h.Add("x", At(2005, 8, 10));
  for (int32_t index : {-1, 1, 1000}) {
    // Both outputs start with leftovers, so the checks show that a failed GetItem clears them and
    // doesn't just return false. Index 1 equals the count and is the first one out of range.
    double t = 5;
    std::string s = "left";
    EXPECT_FALSE(h.GetItem(index, t, s)) << index;
    EXPECT_EQ(t, 0) << index;
    EXPECT_EQ(s, "") << index;
  }
}

// The entries are added out of order and saved in time order. A new H line depends on the whole
// day and hour: 11 o'clock on the 10th and on the 11th follow each other, yet each gets its own.
// An empty history saves as no lines at all.
TEST(BlankHistory, SaveToCompactStartsAnHourLineForEveryNewHour) {
  tBlankHistory h;
  h.Add("c", At(2005, 8, 10, 11, 0, 0));
  h.Add("a", At(2005, 8, 10, 10, 5, 0));
  h.Add("b", At(2005, 8, 10, 10, 59, 59));
  h.Add("d", At(2005, 8, 11, 11, 0, 1));
  const std::vector<std::string> expected = {"H2005081010", "I0500a",      "I5959b", "H2005081011",
                                             "I0000c",      "H2005081111", "I0001d"};
  EXPECT_EQ(h.SaveToCompact(), expected);
  EXPECT_TRUE(tBlankHistory().SaveToCompact().empty());
}

// A time outside the calendar has no valid stamp: its entry saves at 30 December 1899 00:00, the
// time GetItem gives it, beside entries whose stamps are copied as they are.
TEST(BlankHistory, AnEntryWithoutAValidTimeSavesAtTheStartOfTheCalendar) {
  tBlankHistory h;
  h.Add("kept", At(2005, 8, 10, 12, 1, 30));
  h.Add("lost", 1e12);
  const std::vector<std::string> expected = {"H1899123000", "I0000lost", "H2005081012",
                                             "I0130kept"};
  EXPECT_EQ(h.SaveToCompact(), expected);
  tBlankHistory copy;
  // Loading and saving once more must give the same lines, so the substituted time stays put on
  // later rounds.
  copy.LoadFromCompact(h.SaveToCompact());
  EXPECT_EQ(copy.SaveToCompact(), expected);
}

// Entries at the first and last second of every hour of several days, after and before
// 30 December 1899, come back at that moment: the hour a compact line names never drifts to the
// hour before through rounding.
TEST(BlankHistory, CompactRoundTripKeepsEveryWholeHour) {
  tBlankHistory h;
  // One year on each side of day zero, so negative day numbers are covered too. Days 1, 10, 19 and
  // 28 exist in any February; with 24 hours and two entries an hour this makes 384 entries.
  for (int year : {1850, 2023}) {
    for (int day = 1; day <= 28; day += 9) {
      for (int hour = 0; hour < 24; ++hour) {
        h.Add("first", At(year, 2, day, hour, 0, 0));
        h.Add("last", At(year, 2, day, hour, 59, 59));
      }
    }
  }
  tBlankHistory copy;
  copy.LoadFromCompact(h.SaveToCompact());
  ASSERT_EQ(copy.Count(), h.Count());
  for (int32_t i = 0; i < h.Count(); ++i) EXPECT_EQ(copy.Line(i), h.Line(i)) << i;
}

// Entries of one second whose texts differ only in letter case sort as equals; a load keeps
// them in the order they were saved, so saving and loading again never swaps them (the items
// past the hour's end take the same path as those inside it).
TEST(BlankHistory, EntriesEqualIgnoringCaseKeepTheirSavedOrder) {
  // In the last row "w" and "W" move to 13:40:39 and "x" stays at 12:00:00, so the save holds "x"
  // under hour 12 and the other two under hour 13, still with "w" first.
  const std::vector<std::vector<std::string>> saves = {
      {"H2005081012", "I0130Note", "I0130NOTE", "I0130note"},
      {"H1899123000", "I-3252", "I-3252", "I3322I", "I3322i"},
      {"H2005081012", "I9999w", "I9999W", "I0000x"},
  };
  for (const auto& lines : saves) {
    tBlankHistory loaded;
    loaded.LoadFromCompact(lines);
    const std::vector<std::string> saved = loaded.SaveToCompact();
    tBlankHistory again;
    again.LoadFromCompact(saved);
    EXPECT_EQ(again.SaveToCompact(), saved) << lines[1];
    ASSERT_EQ(again.Count(), loaded.Count());
    for (int32_t i = 0; i < loaded.Count(); ++i) EXPECT_EQ(again.Line(i), loaded.Line(i)) << i;
  }
  tBlankHistory h;
  h.LoadFromCompact(std::vector<std::string>{"H2005081012", "I0130Note", "I0130NOTE"});
  // A plain byte comparison would put "NOTE" first, since 'O' is below 'o'. Equal entries keep
  // their order of arrival instead.
  EXPECT_EQ(h.Line(0), "20050810120130|Note");
  EXPECT_EQ(h.Line(1), "20050810120130|NOTE");
}

TEST(BlankHistory, LoadFromCompactReadsHoursAndItems) {
  const std::string taken = W("Взят оператором ") + "7";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Entry> expected;
  };
  // Pieces have fixed widths and may be padded with blanks: "H2005 8 912" reads as 2005, 8, 9 and
  // 12, and "I 1 2v" as 1 minute, 2 seconds and "v". Without an H line, items count from 30
  // December 1899 00:00. Lines that can't be read are skipped without an error, and an unreadable
  // H line leaves the previous hour in force. Five characters are enough for an item, whose text
  // is then empty.
  const Case cases[] = {
      {"an hour and an item",
       {"H2005081012", "I0130" + taken},
       {{At(2005, 8, 10, 12, 1, 30), taken}}},
      {"an item before any hour line", {"I0130x"}, {{At(1899, 12, 30, 0, 1, 30), "x"}}},
      {"seconds that are not digits",
       {"H2005081012", "I01xxy", "I0200z"},
       {{At(2005, 8, 10, 12, 2, 0), "z"}}},
      {"minutes and seconds are not range-checked",
       {"H2005081012", "I9999w"},
       {{At(2005, 8, 10, 13, 40, 39), "w"}}},
      {"blanks around the pieces", {"H2005 8 912", "I 1 2v"}, {{At(2005, 8, 9, 12, 1, 2), "v"}}},
      {"empty, short and unknown lines",
       {"", "I", "I01", "X2005081012", "h2005081012", "I0000u"},
       {{At(1899, 12, 30), "u"}}},
      {"an hour line with a piece that is no number keeps the hour",
       {"H2005081012", "H20050810xx", "I0000t"},
       {{At(2005, 8, 10, 12), "t"}}},
      {"an hour before 30 December 1899",
       {"H1899122910", "I3000x", "I9999y"},
       {{At(1899, 12, 29, 10, 30, 0), "x"}, {At(1899, 12, 29, 11, 40, 39), "y"}}},
      {"an item with nothing after its digits",
       {"H2005081012", "I0000"},
       {{At(2005, 8, 10, 12), ""}}},
  };
  for (const Case& c : cases) {
    tBlankHistory h;
    // Must be gone afterwards: the count check below fails if a load adds to the old entries
    // instead of replacing them.
    h.Add("old", At(2000, 1, 1));
    h.LoadFromCompact(c.lines);
    const std::vector<Entry> got = Entries(h);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(DateTimeToText14(got[i].time), DateTimeToText14(c.expected[i].time)) << c.name;
      EXPECT_EQ(got[i].text, c.expected[i].text) << c.name;
    }
  }
}

TEST(BlankHistory, AnInvalidHourLineStopsTheLoadAndKeepsWhatCameBefore) {
  // Month 13, hour 25, 30 February and day 0 consist of proper digits but name no real moment.
  // They throw, unlike an H line with non-digits, which is skipped.
  for (const char* bad : {"H2005131012", "H2005081025", "H2005023012", "H2005080012"}) {
    tBlankHistory h;
    const std::vector<std::string> lines = {"H2005081012", "I0000kept", bad, "I0100lost"};
    EXPECT_THROW(h.LoadFromCompact(lines), ConvertError) << bad;
    // Entries read before the bad line remain and the item after it is never reached, so a caller
    // that catches the error holds a partly loaded history.
    ASSERT_EQ(h.Count(), 1) << bad;
    ExpectEntry(h, 0, At(2005, 8, 10, 12), "kept");
  }
}

TEST(BlankHistory, RenderPutsADayLineBeforeEachNewDay) {
  tBlankHistory h;
  EXPECT_EQ(h.Render(), "");
  // The later day is added first, so the headings must follow the sorted order. The two entries of
  // 10 August share one heading, and an empty history prints nothing, not even a day line.
  h.Add(W("Архивирован"), At(2005, 8, 11, 9, 0, 5));
  h.Add("first", At(2005, 8, 10, 12, 1, 30));
  h.Add("second", At(2005, 8, 10, 23, 59, 59));
  const std::string expected = W("10 августа 2005\r\n") + "  12:01:30 first\r\n" +
                               "  23:59:59 second\r\n" + W("11 августа 2005\r\n") +
                               W("  09:00:05 Архивирован\r\n");
  EXPECT_EQ(h.Render(), expected);
}

}  // namespace
}  // namespace pt
