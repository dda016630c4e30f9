// Bounded record access: every byte out of the record is refused and remembered.
#include "link/record_io.h"

#include <gtest/gtest.h>

#include <vector>

namespace pt::host {
namespace {

TEST(RecordView, WritesLittleEndianBytes) {
  std::vector<uint8_t> bytes(16, 0);
  RecordView r(bytes.data(), bytes.size());
  r.SetI32(0, 0x01020304);
  r.SetU16(4, 0xA0B0);
  // Offset 6 is not a multiple of 8: fields may lie at any byte. -2 is FE followed by seven FF,
  // and the last two bytes stay 0.
  r.SetI64(6, -2);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 3, 2, 1, 0xB0, 0xA0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0, 0}));
  EXPECT_EQ(r.I32(0), 0x01020304);
  EXPECT_EQ(r.I64(6), -2);
  EXPECT_TRUE(r.ok());
}

TEST(RecordView, OutOfBoundsAccessFailsAndTouchesNothing) {
  struct Case {
    const char* what;
    void (*run)(RecordView&);
  };
  // The record has 8 bytes, 0 to 7. An I32 at 5 would need byte 8, and so would the zero after
  // "abcd" at 4. At SIZE_MAX, offset plus size wraps round to 0, so a check that adds them would
  // let the write through.
  const Case cases[] = {
      {"I32 at the end", [](RecordView& r) { r.SetI32(5, 1); }},
      {"I64 past the end", [](RecordView& r) { r.SetI64(100, 1); }},
      {"text without room for its zero", [](RecordView& r) { r.SetText(4, 10, "abcd"); }},
      {"read past the end", [](RecordView& r) { (void)r.I32(6); }},
      {"short text longer than the record",
       [](RecordView& r) { r.SetShortText(0, 50, "abcdefghij"); }},
      {"huge offset", [](RecordView& r) { r.SetU8(SIZE_MAX, 1); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(8, 0xAA);
    RecordView r(bytes.data(), bytes.size());
    c.run(r);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(bytes, std::vector<uint8_t>(8, 0xAA)) << c.what;
  }
}

TEST(RecordView, TextsStopAtTheirZeroTheirAreaOrTheRecord) {
  std::vector<uint8_t> bytes = {'a', 'b', 'c', 0, 'd', 'e', 'f', 'g'};
  RecordView r(bytes.data(), bytes.size());
  EXPECT_EQ(r.Text(0, 10), "abc");
  EXPECT_EQ(r.Text(0, 2), "ab");
  EXPECT_EQ(r.Text(4, 10), "defg");
  // Text too long for its area is cut, which is no error: "xy" goes to 4 and 5, and the zero to 6,
  // so the old "g" is no longer read. The short text stores its length in front instead, and is
  // cut to 2 as well.
  r.SetText(4, 2, "xyz");
  EXPECT_EQ(r.Text(4, 10), "xy");
  r.SetShortText(0, 2, "hello");
  EXPECT_EQ(r.ShortText(0, 100), "he");
  EXPECT_TRUE(r.ok());
}

}  // namespace
}  // namespace pt::host
