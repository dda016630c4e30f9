// Nothing a blank holds is lost between saves: two thousand random incoming blanks (every field,
// notes, services, histories across midnights, months, years and 1899, texts of any byte but NUL)
// each save, load into a new blank and save again to the very same text, twice over. The long
// run of a hundred thousand blanks is BM_StateRoundTrip in bench/bench_state_roundtrip.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixtures/fake_host.h"
#include "fixtures/random_blank.h"
#include "incoming/incoming_mtf.h"
#include "support/clock.h"

namespace pt {
namespace {

class StateRoundTrip : public ::testing::Test {
 protected:
  fake::FakeHost host_;
  ScopedFakeClock clock_{45352.4375};
};

TEST_F(StateRoundTrip, TwoThousandRandomBlanksSaveLoadAndSaveTheSameText) {
  constexpr uint32_t kBlanks = 2000;
  for (uint32_t seed = 1; seed <= kBlanks; ++seed) {
    tIncomingMTF blank(0, 0, -1);
    test::RandomBlankMaker(seed).Fill(blank);
    const std::string saved = blank.SaveState();
    tIncomingMTF loaded(0, 0, -1);
    ASSERT_NO_THROW(loaded.LoadState(saved)) << "seed " << seed << "\n" << saved;
    ASSERT_EQ(loaded.SaveState(), saved) << "seed " << seed;
    tIncomingMTF again(0, 0, -1);
    again.LoadState(loaded.SaveState());
    ASSERT_EQ(again.SaveState(), saved) << "seed " << seed;
    ASSERT_EQ(again.FHistory.Count(), blank.FHistory.Count()) << "seed " << seed;
  }
}

// The generator reaches what the property is about: line breaks and every byte in the texts,
// long histories, moments before 1899, many note lines.
TEST_F(StateRoundTrip, TheRandomBlanksCoverTheHardCases) {
  bool lineBreak = false, highByte = false, oldMoment = false, longHistory = false, notes = false;
  bool seen[256] = {};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    tIncomingMTF blank(0, 0, -1);
    test::RandomBlankMaker(seed).Fill(blank);
    for (const std::string* t : {&blank.FSourcePlace, &blank.FDestName, &blank.FServices}) {
      for (unsigned char c : *t) seen[c] = true;
      lineBreak |= t->find_first_of("\r\n") != std::string::npos;
    }
    highByte |= seen[0xFF] && seen[0x98];
    oldMoment |= blank.FOrderTime < 0;
    longHistory |= blank.FHistory.Count() >= 40;
    notes |= blank.FNotes.find('\n') != std::string::npos;
  }
  EXPECT_TRUE(lineBreak && highByte && oldMoment && longHistory && notes);
  EXPECT_FALSE(seen[0]);
}

}  // namespace
}  // namespace pt
