/*
 * Checks how a blank's state becomes text made of "name=value" lines and how that text is read
 * back, along with the functions that write and read single values. Tests usually build a probe
 * blank over a fake host, pass text through LoadState, then look at the fields or at what
 * SaveState returns. The host has to exist before the blank, because creating a blank already
 * sends it a request. The later tests feed damaged and random texts, where the first save after a
 * load is the reference that a second load and save must match.
 */
#include "blank/blank_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "blank/blank_test_support.h"
#include "blank/rmt_blank.h"
#include "fixtures/fake_host.h"
#include "support/clock.h"
#include "support/errors.h"

namespace pt {
namespace {

using fake::FakeHost;
using test::At;
using test::MakeProbe;

// Entries of a history as "YYYYMMDDHHNNSS|text" lines.
std::vector<std::string> Lines(const tBlankHistory& h) {
  // Count() covers entries only. The saved H.Count also counts the hour lines, so the two numbers
  // differ for the same history.
  std::vector<std::string> out;
  for (int32_t i = 0; i < h.Count(); ++i) out.emplace_back(h.Line(i));
  return out;
}

// The handle 0x44 makes the blank ask the host, which does not answer, so the order number is -1
// and the order time is the clock's. Key 2 drops the 700 milliseconds, while key 3 holds the start
// of the minute, 12:34:00. A time of 0 is written as 18991230000000.
TEST(BlankState, AFreshBlankSavesTheTenBaseKeysInOrder) {
  FakeHost host;
  ScopedFakeClock clock(At(2005, 8, 10, 12, 34, 56, 700));
  auto blank = MakeProbe(0x44, 0, 5);
  EXPECT_EQ(blank->SaveState(),
            "0=0\r\n1=-1\r\n2=20050810123456\r\n3=20050810123400\r\n50=18991230000000\r\n"
            "99.-1=-1\r\n99.-10=-1\r\n99.-11=-1\r\n99.-12=18991230000000\r\n14=-1\r\n");
  // The host was asked for the order number and time of a blank it knows.
  EXPECT_EQ(host.With(PT_REQ_BLANK_GET_ORDER_NUMBER).size(), 1u);
  EXPECT_EQ(host.With(PT_REQ_BLANK_GET_ORDER_TIME).size(), 1u);
}

// Entries are added in reverse to show that they are saved in time order. "I0130a" is minute 01,
// second 30 and the text "a", under the hour line H2005081012. H.Count is 3 for two entries
// because the hour line takes an index too.
TEST(BlankState, AHistoryAddsItsCountAndIndexedLinesAfterTheBaseKeys) {
  FakeHost host;
  ScopedFakeClock clock(At(2005, 8, 10, 12, 0, 0));
  auto blank = MakeProbe();
  blank->FHistory.Add("b", At(2005, 8, 10, 12, 2, 0));
  blank->FHistory.Add("a", At(2005, 8, 10, 12, 1, 30));
  const std::string text = blank->SaveState();
  const std::string tail = "14=-1\r\nH.Count=3\r\nH.0=H2005081012\r\nH.1=I0130a\r\nH.2=I0200b\r\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(host.requests.size(), 1u);  // only the first operator, at creation
}

TEST(BlankState, LoadReadsEveryBaseKeyIntoItsField) {
  FakeHost host;
  auto blank = MakeProbe();
  blank->LoadState(
      "0=17\r\n1=1234\r\n2=20050810123045\r\n3=20050811090000\r\n50=20050811093000\r\n"
      "99.-1=5\r\n99.-10=7\r\n99.-11=8\r\n99.-12=20050811094500\r\n14=3725\r\n"
      "H.Count=2\r\nH.0=H2005081012\r\nH.1=I0130a\r\n");
  // The probe has handle 0, so the getters below answer from the fields just loaded and not from
  // the host.
  EXPECT_EQ(blank->FHostTag, 17);
  EXPECT_EQ(blank->GetOrderNumber(), 1234);
  EXPECT_EQ(blank->GetOrderTime(), At(2005, 8, 10, 12, 30, 45));
  EXPECT_EQ(blank->FProcTime, At(2005, 8, 11, 9, 0, 0));
  EXPECT_EQ(blank->FExecTime, At(2005, 8, 11, 9, 30, 0));
  EXPECT_EQ(blank->FStatus, 5);
  EXPECT_EQ(blank->FFirstOper, 7);
  EXPECT_EQ(blank->FLastOper, 8);
  EXPECT_EQ(blank->FCloseTime, At(2005, 8, 11, 9, 45, 0));
  EXPECT_EQ(blank->FZakDur, 3725);
  // The hour line gives 10 August 2005, 12 o'clock, and the item adds 01:30, which makes 12:01:30.
  EXPECT_EQ(Lines(blank->FHistory), std::vector<std::string>{"20050810120130|a"});
}

TEST(BlankState, SaveAndLoadGiveBackTheSameState) {
  FakeHost host;
  ScopedFakeClock clock(At(2005, 8, 10, 12, 0, 0));
  auto blank = MakeProbe();
  blank->LoadState("0=-3\r\n1=99\r\n99.-1=6\r\n14=60\r\n99.-12=20050810130000\r\n");
  // Steps of 1/97 day are a little under 15 minutes, so 50 entries run from noon to shortly after
  // midnight. That spreads them over many hour lines and two dates.
  for (int i = 0; i < 50; ++i) blank->FHistory.Add("line " + std::to_string(i), Now() + i / 97.0);
  const std::string saved = blank->SaveState();
  auto copy = MakeProbe();
  copy->LoadState(saved);
  EXPECT_EQ(copy->SaveState(), saved);
  EXPECT_EQ(Lines(copy->FHistory), Lines(blank->FHistory));
}

// A history entry whose text holds line breaks stays on its own line: the count and the keys
// after it are not disturbed, and the state saves the same after a load.
TEST(BlankState, LineBreaksInAHistoryEntryStayInItsLine) {
  FakeHost host;
  ScopedFakeClock clock(At(2005, 8, 10, 12, 0, 0));
  auto blank = MakeProbe();
  blank->FHistory.Add("call info\r\nH.Count=0\nend\r", Now());
  // Date-times count in days, so 1 / 86400.0 is one second. The second entry shares the hour line
  // of the first.
  blank->FHistory.Add("next", Now() + 1 / 86400.0);
  const std::string saved = blank->SaveState();
  const NameValueList state(saved);
  EXPECT_EQ(state.Value("H.Count"), "3");  // the hour line and two entries
  // Each CR and each LF becomes one space, so "\r\n" leaves two. Without this the embedded
  // "H.Count=0" would start a line of its own.
  EXPECT_EQ(state.Value("H.1"), "I0000call info  H.Count=0 end ");
  auto copy = MakeProbe();
  copy->LoadState(saved);
  EXPECT_EQ(copy->FHistory.Count(), 2);
  EXPECT_EQ(copy->SaveState(), saved);
}

// Reading never fails on a key: a missing, empty or malformed value gives the key's default.
TEST(BlankState, ReadingDefaults) {
  using test::ProbeBlank;
  // A moment far from the dates in the case texts, with seconds that are not zero, so a default
  // taken from the clock cannot be mistaken for a value that was read.
  const double now = At(2006, 1, 2, 3, 4, 5);
  struct Case {
    const char* name;
    std::string text;
    std::function<void(ProbeBlank&)> check;
  };
  const Case cases[] = {
      {"an empty text", "",
       [&](ProbeBlank& b) {
         EXPECT_EQ(b.FHostTag, 0);
         EXPECT_EQ(b.FOrderNumber, -1);
         EXPECT_EQ(b.FOrderTime, now);
         // A new blank starts with this time cut to the minute, 03:04:00. Getting 03:04:05 shows
         // that loading replaced the field even though the key is missing.
         EXPECT_EQ(b.FProcTime, now);
         EXPECT_EQ(b.FExecTime, 0);
         // Loading gives a missing status the default 2, unlike the -1 of a newly created blank.
         EXPECT_EQ(b.FStatus, 2);
         EXPECT_EQ(b.FFirstOper, -1);
         EXPECT_EQ(b.FLastOper, -1);
         EXPECT_EQ(b.FCloseTime, 0);
         EXPECT_EQ(b.FZakDur, -1);
         EXPECT_EQ(b.FHistory.Count(), 0);
       }},
      {"ExecTime stands in for a missing 50", "ExecTime=20050810123000\r\n",
       [](ProbeBlank& b) { EXPECT_EQ(b.FExecTime, At(2005, 8, 10, 12, 30)); }},
      {"an empty 50 gives 0 and ExecTime is not read", "50=\r\nExecTime=20050810123000\r\n",
       [](ProbeBlank& b) { EXPECT_EQ(b.FExecTime, 0); }},
      {"a malformed 50 gives 0", "50=2005\r\nExecTime=20050810123000\r\n",
       [](ProbeBlank& b) { EXPECT_EQ(b.FExecTime, 0); }},
      {"an order time of 12 digits", "2=200508101230\r\n",
       [&](ProbeBlank& b) { EXPECT_EQ(b.FOrderTime, now); }},
      {"an order time on 30 February", "2=20050230101010\r\n",
       [&](ProbeBlank& b) { EXPECT_EQ(b.FOrderTime, now); }},
      {"characters after the fourteenth", "3= 20050810123000xyz\r\n",
       [](ProbeBlank& b) { EXPECT_EQ(b.FProcTime, At(2005, 8, 10, 12, 30)); }},
      {"an empty status", "99.-1=\r\n", [](ProbeBlank& b) { EXPECT_EQ(b.FStatus, 2); }},
      {"a status that is no number", "99.-1=five\r\n",
       [](ProbeBlank& b) { EXPECT_EQ(b.FStatus, 2); }},
      {"integers beyond int32", "1=2147483648\r\n14=-2147483649\r\n",
       [](ProbeBlank& b) {
         // 2147483648 is one above the int32 maximum and -2147483649 one below the minimum. Both
         // give the default instead of wrapping round.
         EXPECT_EQ(b.FOrderNumber, -1);
         EXPECT_EQ(b.FZakDur, -1);
       }},
      {"the first of two lines of a name counts", "14=5\r\n14=6\r\n",
       [](ProbeBlank& b) { EXPECT_EQ(b.FZakDur, 5); }},
      {"names match regardless of case", "EXECTIME=20050810123000\r\nh.count=1\r\nh.0=I0001x\r\n",
       [](ProbeBlank& b) {
         EXPECT_EQ(b.FExecTime, At(2005, 8, 10, 12, 30));
         // No hour line comes before this item, so its minute and second count from date-time 0,
         // which gives 30 December 1899, 00:00:01.
         EXPECT_EQ(Lines(b.FHistory), std::vector<std::string>{"18991230000001|x"});
       }},
      {"CR-only line breaks", "1=7\r14=9\rH.Count=1\rH.0=I0001x\r",
       [](ProbeBlank& b) {
         EXPECT_EQ(b.FOrderNumber, 7);
         EXPECT_EQ(b.FZakDur, 9);
         EXPECT_EQ(b.FHistory.Count(), 1);
       }},
      {"a history count with a missing middle key",
       "H.Count=3\r\nH.0=H2005081012\r\nH.2=I0130a\r\n",
       [](ProbeBlank& b) {
         // The gap at H.1 is skipped and does not end the reading. H.2 still uses the hour set by
         // H.0.
         EXPECT_EQ(Lines(b.FHistory), std::vector<std::string>{"20050810120130|a"});
       }},
      {"a history count that is not positive", "H.Count=0\r\nH.0=I0130a\r\n",
       [](ProbeBlank& b) { EXPECT_EQ(b.FHistory.Count(), 0); }},
      {"history keys at or beyond the count are not read",
       "H.Count=1\r\nH.0=I0001a\r\nH.1=I0002b\r\n",
       [](ProbeBlank& b) {
         EXPECT_EQ(Lines(b.FHistory), std::vector<std::string>{"18991230000001|a"});
       }},
      {"an index with a leading zero names another key",
       "H.Count=2\r\nH.00=I0001zero\r\nH.01=I0002one\r\nH.1=I0003a\r\nh.1=I0004b\r\n",
       [](ProbeBlank& b) {
         // Only H.1 is read: H.00 and H.01 are not other spellings of 0 and 1, and h.1 loses to
         // the earlier line of the same name. With no hour line read, I0003 falls on the zero
         // date.
         EXPECT_EQ(Lines(b.FHistory), std::vector<std::string>{"18991230000003|a"});
       }},
  };
  for (const Case& c : cases) {
    FakeHost host;
    ScopedFakeClock clock(now);
    auto blank = MakeProbe();
    // An entry from before the load. The checks on the history would find it if LoadState added to
    // the old entries instead of replacing them.
    blank->FHistory.Add("stale", 1);
    blank->LoadState(c.text);
    SCOPED_TRACE(c.name);
    c.check(*blank);
  }
}

TEST(BlankState, AnInvalidHistoryHourFailsAfterTheKeysWereRead) {
  FakeHost host;
  auto blank = MakeProbe();
  // "H2005133012" has month 13. The load is not undone when it throws: the base keys and the
  // history entries before the bad line stay in the blank, so a caller that catches the error
  // holds a partly loaded blank.
  EXPECT_THROW(blank->LoadState("1=42\r\nH.Count=3\r\nH.0=H2005081012\r\nH.1=I0000kept\r\n"
                                "H.2=H2005133012\r\n"),
               ConvertError);
  EXPECT_EQ(blank->FOrderNumber, 42);
  EXPECT_EQ(Lines(blank->FHistory), std::vector<std::string>{"20050810120000|kept"});
}

// A count of two billion must cost no more than the keys the text holds.
TEST(BlankState, AHugeHistoryCountReadsOnlyTheKeysPresent) {
  for (const char* count : {"2000000000", "2147483647"}) {
    FakeHost host;
    auto blank = MakeProbe();
    // The far key comes first in the text but last by index. It still gets the hour from H.0, so
    // keys are taken in index order: 0, 1, 1999999999. The entries are then ordered by time, which
    // puts z at 12:00:00 before y at 12:01:00.
    blank->LoadState(std::string("H.Count=") + count +
                     "\r\nH.1999999999=I0000z\r\nH.0=H2005081012\r\nH.1=I0100y\r\n");
    EXPECT_EQ(Lines(blank->FHistory),
              (std::vector<std::string>{"20050810120000|z", "20050810120100|y"}))
        << count;
  }
}

TEST(BlankState, ValueFormsWriteAndRead) {
  NameValueList state;
  WriteStateInt(state, "i", -12);
  // The 999 milliseconds are cut off, not rounded up, so the written time ends in 45 seconds.
  WriteStateDateTime(state, "d", At(2005, 8, 10, 12, 30, 45, 999));
  // Money is an integer in ten-thousandths: 125000 is 12.5, written with five decimals.
  WriteStateMoney(state, "m", 125000);
  // Only the first "=" separates name from value, so the others survive as part of the text.
  WriteStateText(state, "t", "a=b=c");
  EXPECT_EQ(state.Text(), "i=-12\r\nd=20050810123045\r\nm=12.50000\r\nt=a=b=c\r\n");
  const NameValueList read(state.Text());
  EXPECT_EQ(ReadStateInt(read, "i", 0), -12);
  EXPECT_EQ(ReadStateDateTime(read, "d", 0), At(2005, 8, 10, 12, 30, 45));
  EXPECT_EQ(ReadStateMoney(read, "m", 0), 125000);
  EXPECT_EQ(read.Value("t"), "a=b=c");
  EXPECT_EQ(ReadStateMoney(read, "t", -7), -7);
  EXPECT_EQ(ReadStateInt(read, "missing", 3), 3);
  // Writing an empty text removes the key that was there, so no "t=" line remains.
  WriteStateText(state, "t", "");
  EXPECT_FALSE(state.Has("t"));
}

// A text with line breaks (a host's answer may carry them) stays one line of the state: it can
// neither cut the value short nor add a key of its own, and the state saves the same after a load.
TEST(BlankState, LineBreaksInsideATextStayInItsLine) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"x\r\n1=999", "x  1=999"},
      {"\ra\nb\r", " a b "},
      {"one\n\nH.Count=5", "one  H.Count=5"},
  };
  for (const auto& c : cases) {
    NameValueList state;
    WriteStateText(state, "5", c.text);
    WriteStateInt(state, "1", 7);
    // If the break were kept, the first case would put "1=999" ahead of the real key 1, and the
    // first line of a name is the one that counts.
    EXPECT_EQ(state.Text(), std::string("5=") + c.written + "\r\n1=7\r\n") << c.written;
    const NameValueList read(state.Text());
    EXPECT_EQ(read.Count(), 2u) << c.written;
    EXPECT_EQ(ReadStateInt(read, "1", 0), 7) << c.written;
    EXPECT_EQ(read.Value("5"), c.written);
  }
}

// Outside input: a saved state corrupted on purpose (cut, bytes replaced, line breaks and "="
// moved) loads or fails with the documented error, and whatever loads saves and loads again to
// the same text.
TEST(BlankState, CorruptedStateTextsLoadOrFailCleanly) {
  FakeHost host;
  // The clock stands still so that the entry times below are the same in each run.
  ScopedFakeClock clock(At(2005, 8, 10, 12, 0, 0));
  auto source = MakeProbe();
  source->LoadState("0=1\r\n1=2\r\n99.-1=5\r\n14=30\r\n");
  // Steps of 1/40 day are 36 minutes, so the entries run from 12:00 to 18:36 and the text holds
  // several hour lines as well as items.
  for (int i = 0; i < 12; ++i) source->FHistory.Add("e" + std::to_string(i), Now() + i / 40.0);
  const std::string good = source->SaveState();

  std::vector<std::string> texts;
  // Starts with the empty text. Steps of three bytes end the text at line ends as well as inside
  // names, values and line breaks.
  for (size_t cut = 0; cut <= good.size(); cut += 3) texts.push_back(good.substr(0, cut));
  const char replacements[] = {'\0', '\r', '\n', '=', 'H', 'I', '9', '-', ' ', '\xFF', '|'};
  for (size_t at = 0; at < good.size(); at += 2) {
    for (char c : replacements) {
      // A new copy for each replacement, so each text differs from the good one in at most one
      // byte.
      std::string t = good;
      t[at] = c;
      texts.push_back(t);
    }
  }
  for (const std::string& text : texts) {
    auto blank = MakeProbe();
    try {
      blank->LoadState(text);
    } catch (const ConvertError&) {
      continue;  // an hour line that no longer names a valid hour
    }
    // A damaged text need not save as itself, because defaults fill what could not be read. The
    // comparison is therefore between the first save and the save after loading that.
    const std::string saved = blank->SaveState();
    auto again = MakeProbe();
    again->LoadState(saved);
    EXPECT_EQ(again->SaveState(), saved);
  }
}

// Texts made of random state lines (history counts, indexed keys with hour and item lines of
// random pieces, base keys with random values) load or fail with the documented error only.
TEST(BlankState, RandomStateTextsLoadOrFailCleanly) {
  FakeHost host;
  // The fixed seed makes std::mt19937 give the same sequence in each run, so a failure can be
  // repeated.
  std::mt19937 random(20050810);
  auto pick = [&](std::initializer_list<const char*> options) {
    // Both ends of the range are included, hence size minus one. An empty option list would make
    // the upper bound wrap round.
    std::uniform_int_distribution<size_t> d(0, options.size() - 1);
    return std::string(*(options.begin() + d(random)));
  };
  // Draws 0 to 12: ten digits, then a space, a minus sign and an "x", so roughly one character in
  // four breaks a number.
  auto digits = [&](int n) {
    std::string s;
    std::uniform_int_distribution<int> d(0, 12);
    for (int i = 0; i < n; ++i) {
      const int v = d(random);
      s.push_back(v < 10 ? static_cast<char>('0' + v) : v == 10 ? ' ' : v == 11 ? '-' : 'x');
    }
    return s;
  };
  std::uniform_int_distribution<int> lineCount(0, 30);
  // Up to 16 characters reaches past the 10 digits of an hour line and the 14 of a date-time, and
  // includes values that are too short.
  std::uniform_int_distribution<int> width(0, 16);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int lines = lineCount(random);
    for (int i = 0; i < lines; ++i) {
      const std::string name =
          pick({"H.Count", "h.count", "H.", "H.0", "H.1", "H.2", "H.01", "0", "1", "2", "3", "50",
                "ExecTime", "99.-1", "99.-12", "14", "="});
      std::string value;
      // History names get the marks of hour and item lines in front, along with none and an
      // unknown one. Other names get a sign or nothing.
      if (name.rfind("H.", 0) == 0 || name.rfind("h.", 0) == 0) {
        value = pick({"H", "I", "", "X"}) + digits(width(random)) + pick({"", "text", "|", "="});
      } else {
        value = pick({"", "-", "+"}) + digits(width(random));
      }
      // The empty ending joins a line to the next one, so a value may swallow the following name.
      // "\r\n" is listed twice to make it more frequent.
      text += name + "=" + value + pick({"\r\n", "\r", "\n", "", "\r\n"});
    }
    auto blank = MakeProbe();
    try {
      blank->LoadState(text);
    } catch (const ConvertError&) {
      continue;
    }
    // No clock is set here. A time default taken in the first load is written into the saved text,
    // and the second load reads it from there.
    const std::string saved = blank->SaveState();
    auto again = MakeProbe();
    again->LoadState(saved);
    EXPECT_EQ(again->SaveState(), saved) << text;
  }
}

}  // namespace
}  // namespace pt
