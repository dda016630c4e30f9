// The incoming blank's number translation with its cache, against a fake directory that answers
// function 25 at the offsets the host's directory uses.
#include "incoming/number_translator.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/fake_query_host.h"
#include "tariff/blank_tar_session.h"

namespace pt {
namespace {

using fake::QueryBytes;
using fake::QueryHost;

// Exercises tNumberTranslator, which trims a number, looks it up in its cache and otherwise asks
// the directory with the calling point of the blank's session. An answered translation is stored
// as a comma list under the trimmed number, so the tests judge caching by how many queries the
// host has recorded and by the cache's contents. A test sets up the host first, then a blank, a
// session over it and a translator, because the session is passed into each Translate call.
constexpr int32_t kTranslation = 25;

// Supplies the accessors tBlankTarSession is built on. Only tarParam matters to these tests: its
// 812 is expected at offset 48 of the sent query.
struct FakeBlank {
  int32_t tarParam = 812;
  int64_t GetDbKey() { return MakeDbKey(1, 1); }
  int32_t GetTarErrorCode() { return 0; }
  int32_t GetTarParam() { return tarParam; }
  std::string GetTarCode() { return {}; }
};

// A directory whose rule turns 8495 into 7495 for the tariff number, 495 for the second form
// and " 8495" for the third.
void Answer8495(QueryHost& host) {
  host.Answer(kTranslation, [](QueryBytes& q) {
    q.SetText(125, "8495");
    // The leading blank is deliberate: it shows that the third form is trimmed after the prefix
    // has been replaced.
    q.SetText(194, " 8495");
    q.SetText(263, "7495");
    q.SetText(332, "495");
  });
}

TEST(NumberTranslator, TranslatesByTheSessionsCallingPoint) {
  QueryHost host;
  Answer8495(host);
  FakeBlank blank;
  tBlankTarSession session(blank);
  tNumberTranslator translator;
  const tNumberForms forms = translator.Translate("  84951234567 ", &session);
  EXPECT_EQ(forms.TariffNumber, "74951234567");
  EXPECT_EQ(forms.SecondForm, "4951234567");
  EXPECT_EQ(forms.ThirdForm, "84951234567") << "the third form is trimmed";
  ASSERT_EQ(host.Sent(kTranslation).size(), 1u);
  const QueryBytes sent = host.Sent(kTranslation)[0].View();
  EXPECT_EQ(sent.I32(48), 812);
  EXPECT_EQ(sent.Text(56, 69), "84951234567") << "the number is trimmed";
  // The entry's order is third, tariff, second, which differs from the order of the fields in
  // tNumberForms. Its name is the trimmed number.
  EXPECT_EQ(translator.Cache().Value("84951234567"), "84951234567,74951234567,4951234567");
}

// The empty prefix replaces nothing, so all three forms equal the number, the second one included.
// Such a result is cached too: three calls make one query, another number makes the second, and
// after Clear the first number is asked again.
TEST(NumberTranslator, AsksOncePerNumberUntilCleared) {
  QueryHost host;
  host.Answer(kTranslation, [](QueryBytes& q) { q.SetText(125, ""); });
  FakeBlank blank;
  tBlankTarSession session(blank);
  tNumberTranslator translator;
  for (int i = 0; i < 3; ++i) {
    const tNumberForms forms = translator.Translate("1234567", &session);
    EXPECT_EQ(forms.TariffNumber, "1234567");
    EXPECT_EQ(forms.SecondForm, "1234567");
    EXPECT_EQ(forms.ThirdForm, "1234567");
  }
  EXPECT_EQ(host.Sent(kTranslation).size(), 1u);
  translator.Translate("7654321", &session);
  EXPECT_EQ(host.Sent(kTranslation).size(), 2u);
  translator.Clear();  // dialling ended
  translator.Translate("1234567", &session);
  EXPECT_EQ(host.Sent(kTranslation).size(), 3u);
}

// A blank before the comma and a lone quote would be lost or misread if the forms were joined
// without quoting. The second call makes no query, so its forms can only come from the cache and
// must equal the first ones.
TEST(NumberTranslator, CachedFormsComeBackAsTranslated) {
  QueryHost host;
  host.Answer(kTranslation, [](QueryBytes& q) {
    q.SetText(125, "8");
    q.SetText(194, "");    // an empty third form
    q.SetText(263, "7 ");  // blanks inside the forms survive the cache
    q.SetText(332, "\"");
  });
  FakeBlank blank;
  tBlankTarSession session(blank);
  tNumberTranslator translator;
  const tNumberForms first = translator.Translate("8123", &session);
  const tNumberForms second = translator.Translate("8123", &session);
  EXPECT_EQ(host.Sent(kTranslation).size(), 1u);
  EXPECT_EQ(second.TariffNumber, first.TariffNumber);
  EXPECT_EQ(second.SecondForm, first.SecondForm);
  EXPECT_EQ(second.ThirdForm, first.ThirdForm);
  EXPECT_EQ(first.TariffNumber, "7 123");
  EXPECT_EQ(first.SecondForm, "\"123");
  EXPECT_EQ(first.ThirdForm, "123");
}

// An entry counts only with exactly three items; these have two, one and four. The bad entry is
// replaced under the same name, so the count stays at 1 instead of growing.
TEST(NumberTranslator, UnreadableEntryIsDroppedAndTranslatedAgain) {
  for (const char* entry : {"a,b", "one", "a,b,c,d"}) {
    QueryHost host;
    Answer8495(host);
    FakeBlank blank;
    tBlankTarSession session(blank);
    tNumberTranslator translator;
    translator.Cache().Set("84951234567", entry);
    EXPECT_EQ(translator.Translate("84951234567", &session).TariffNumber, "74951234567") << entry;
    EXPECT_EQ(host.Sent(kTranslation).size(), 1u);
    EXPECT_EQ(translator.Cache().Value("84951234567"), "84951234567,74951234567,4951234567");
    EXPECT_EQ(translator.Cache().Count(), 1u);
  }
}

// A number of blanks is empty after trimming. Without a session there is no calling point to ask
// with, so the trimmed number serves as all three forms. Neither result enters the cache.
TEST(NumberTranslator, WithoutNumberOrSessionNothingIsAsked) {
  QueryHost host;
  Answer8495(host);
  FakeBlank blank;
  tBlankTarSession session(blank);
  tNumberTranslator translator;
  const tNumberForms blank1 = translator.Translate("   ", &session);
  EXPECT_EQ(blank1.TariffNumber, "");
  const tNumberForms none = translator.Translate(" 84951234567", nullptr);
  EXPECT_EQ(none.TariffNumber, "84951234567");
  EXPECT_EQ(none.SecondForm, "84951234567");
  EXPECT_EQ(none.ThirdForm, "84951234567");
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(translator.Cache().Count(), 0u);
}

TEST(NumberTranslator, NumbersThatCannotBeNamedInTheCacheAreNotCached) {
  // "=" ends a name and a line break would split the entry: such numbers would pile up entries.
  for (const char* number : {"84=95", "849\n5", "84\r95"}) {
    QueryHost host;
    Answer8495(host);
    FakeBlank blank;
    tBlankTarSession session(blank);
    tNumberTranslator translator;
    translator.Translate(number, &session);
    // The same number again costs a second query, since the first result was not stored.
    translator.Translate(number, &session);
    EXPECT_EQ(host.Sent(kTranslation).size(), 2u);
    EXPECT_EQ(translator.Cache().Count(), 0u);
  }
}

// The number itself is returned when nobody answers, but storing it would hide the directory once
// it responds. The second call therefore asks again and gets the translated number; both attempts
// count as sent.
TEST(NumberTranslator, UnansweredTranslationIsNotCached) {
  QueryHost host;
  FakeBlank blank;
  tBlankTarSession session(blank);
  tNumberTranslator translator;
  const tNumberForms forms = translator.Translate("84951234567", &session);
  EXPECT_EQ(forms.TariffNumber, "84951234567");
  EXPECT_EQ(translator.Cache().Count(), 0u);
  Answer8495(host);
  EXPECT_EQ(translator.Translate("84951234567", &session).TariffNumber, "74951234567");
  EXPECT_EQ(host.Sent(kTranslation).size(), 2u);
}

}  // namespace
}  // namespace pt
