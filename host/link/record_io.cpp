/*
 * Reads and writes record fields, each access passing through Check, so a caller can handle many
 * fields in a row and test ok() once at the end. Numbers are assembled byte by byte, which needs
 * no alignment and does not depend on the machine's byte order. A view from Sub shares the bytes
 * but keeps its own ok(), so later failures there do not reach the parent.
 */
#include "link/record_io.h"

#include <algorithm>
#include <cstring>

namespace pt::host {

bool RecordView::Check(size_t offset, size_t width) {
  if (Fits(offset, width)) return true;
  ok_ = false;
  return false;
}

RecordView RecordView::Sub(size_t offset, size_t width) {
  // A range that does not fit marks both this view and the returned one as failed.
  if (!Check(offset, width)) {
    RecordView failed(nullptr, 0);
    failed.ok_ = false;
    return failed;
  }
  return RecordView(data_ + offset, width);
}

uint8_t RecordView::U8(size_t offset) {
  return Check(offset, 1) ? data_[offset] : 0;
}

uint16_t RecordView::U16(size_t offset) {
  if (!Check(offset, 2)) return 0;
  return static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
}

int32_t RecordView::I32(size_t offset) {
  if (!Check(offset, 4)) return 0;
  uint32_t v = 0;
  // From the highest byte down: 78 56 34 12 becomes 0x12345678.
  for (int i = 3; i >= 0; --i) v = v << 8 | data_[offset + i];
  return static_cast<int32_t>(v);
}

int64_t RecordView::I64(size_t offset) {
  if (!Check(offset, 8)) return 0;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | data_[offset + i];
  return static_cast<int64_t>(v);
}

double RecordView::F64(size_t offset) {
  // I64 does the bounds check; its zero on failure has the bit pattern of 0.0.
  const auto bits = static_cast<uint64_t>(I64(offset));
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::string RecordView::Text(size_t offset, size_t area) {
  // Width 0 lets an offset exactly at the end give an empty text without failing, and stops larger
  // ones before size_ - offset could wrap.
  if (!Check(offset, 0)) return {};
  const size_t end = offset + std::min(area, size_ - offset);
  std::string text;
  for (size_t i = offset; i < end && data_[i] != 0; ++i)
    text.push_back(static_cast<char>(data_[i]));
  return text;
}

std::string RecordView::ShortText(size_t offset, size_t capacity) {
  if (!Check(offset, 1)) return {};
  // A length byte above the capacity is cut to it: 200 with capacity 20 reads 20 characters. A
  // length that then runs past the record fails as a whole.
  size_t length = std::min<size_t>(data_[offset], capacity);
  if (!Check(offset + 1, length)) return {};
  return std::string(reinterpret_cast<const char*>(data_ + offset + 1), length);
}

void RecordView::SetU8(size_t offset, uint8_t v) {
  if (Check(offset, 1)) data_[offset] = v;
}

void RecordView::SetU16(size_t offset, uint16_t v) {
  if (!Check(offset, 2)) return;
  data_[offset] = static_cast<uint8_t>(v);
  data_[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void RecordView::SetI32(size_t offset, int32_t v) {
  if (!Check(offset, 4)) return;
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) data_[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

void RecordView::SetI64(size_t offset, int64_t v) {
  if (!Check(offset, 8)) return;
  const auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) data_[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

void RecordView::SetF64(size_t offset, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  SetI64(offset, static_cast<int64_t>(bits));
}

void RecordView::SetText(size_t offset, size_t maxChars, std::string_view text) {
  // The field needs maxChars + 1 bytes: 12 characters with maxChars 10 write 10 and a zero, 11
  // bytes in all.
  const size_t n = std::min(maxChars, text.size());
  if (!Check(offset, n + 1)) return;
  if (n > 0) std::memcpy(data_ + offset, text.data(), n);
  data_[offset + n] = 0;
}

void RecordView::SetShortText(size_t offset, size_t capacity, std::string_view text) {
  // 255 is the most one length byte can express; bytes after the text keep their old content.
  const size_t n = std::min({capacity, text.size(), size_t{255}});
  if (!Check(offset, n + 1)) return;
  data_[offset] = static_cast<uint8_t>(n);
  if (n > 0) std::memcpy(data_ + offset + 1, text.data(), n);
}

void RecordView::Fill(size_t offset, size_t width, uint8_t value) {
  // A zero width passes the check even on a null view, so memset is skipped for it.
  if (Check(offset, width) && width > 0) std::memset(data_ + offset, value, width);
}

}  // namespace pt::host
