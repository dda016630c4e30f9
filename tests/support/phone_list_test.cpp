/*
 * Checks the rules for editing a comma-separated phone list whose first part is fixed. Entering
 * the list trims it, ends it with a comma and yields the length of the fixed part; leaving it
 * takes the comma off again. That length then decides, together with the caret, where characters
 * may be typed or deleted.
 */
#include "support/phone_list.h"

#include <string>

#include "gtest/gtest.h"

namespace pt {
namespace {

TEST(PhoneList, Entered) {
  struct Case {
    const char* text;
    const char* entered;
    int32_t fixedLength;
  };
  // The fixed length is that of the result without its last comma: "123, 456," gives 8. A comma
  // already there is not doubled, so "123,," stays and gives 4.
  const Case cases[] = {
      {"", "", 0},           {"   ", "", 0},           {"123", "123,", 3},
      {"123,", "123,", 3},   {" 123 ", "123,", 3},     {"123, 456", "123, 456,", 8},
      {"123,,", "123,,", 4}, {"\t123\r\n", "123,", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t fixedLength = -7;
    EXPECT_EQ(PhoneListEntered(c.text, fixedLength), c.entered);
    EXPECT_EQ(fixedLength, c.fixedLength);
  }
}

TEST(PhoneList, Left) {
  struct Case {
    const char* text;
    const char* left;
  };
  // Outer blanks go first, then a single comma, so "123 ," keeps its inner blank and "123,," keeps
  // one comma.
  const Case cases[] = {
      {"123,456,", "123,456"}, {"123,", "123"},   {"123,,", "123,"},
      {" 123, ", "123"},       {"", ""},          {",", ""},
      {"123", "123"},          {"123 ,", "123 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PhoneListLeft(c.text), c.left);
  }
}

TEST(PhoneList, CharactersAfterTheFixedPart) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool allowed = b == ' ' || b == ',' || b == '-' || b == '.' || b == '_' ||
                         (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                         (b >= 'a' && b <= 'z') || b >= 0xC0;
    EXPECT_EQ(IsPhoneListChar(c), allowed) << "byte " << b;
  }
}

TEST(PhoneList, WhereAReadOnlyListTakesACharacter) {
  // The list "123," with the fixed part 123.
  struct Case {
    int32_t caret;
    char c;
    bool accepted;
  };
  // From caret 4, past the comma, any list character may go in. At caret 3 only a comma or blank
  // may, since a digit would turn 123 into 1235. Further left nothing is taken.
  const Case cases[] = {
      {4, '5', true},     {4, 'A', true},   {4, '\xC0', true}, {4, '\xFF', true}, {4, '+', false},
      {4, '\xA8', false}, {4, '\b', false}, {3, '5', false},   {3, ',', true},    {3, ' ', true},
      {2, '5', false},    {2, ',', false},  {0, ' ', false},   {0, '5', false},   {9, '-', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "caret " << c.caret << " byte "
                                    << static_cast<int>(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(PhoneListAccepts(c.caret, 3, c.c), c.accepted);
  }
}

TEST(PhoneList, WhereBackspaceDeletes) {
  struct Case {
    int32_t caret;
    bool deletes;
  };
  // Backspace removes the character before the caret, so at 4 it would take the comma that closes
  // the fixed part; 5 is the first place it may act.
  const Case cases[] = {{5, true}, {9, true}, {4, false}, {3, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caret);
    EXPECT_EQ(PhoneListDeletes(c.caret, 3), c.deletes);
  }
}

}  // namespace
}  // namespace pt
