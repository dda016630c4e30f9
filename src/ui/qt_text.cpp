/*
 * Converts between Windows-1251 bytes and Qt strings: bytes from 0x80 up go through a 128-entry
 * table, and the way back passes through UTF-8.
 */
#include "ui/qt_text.h"

#include "support/cp1251.h"

namespace pt {

QString FromCp1251(std::string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out.append(byte < 0x80 ? QChar(byte)
                           : QChar(static_cast<char16_t>(detail::kCp1251High[byte - 0x80])));
  }
  return out;
}

std::string ToCp1251(const QString& text) {
  return Utf8ToCp1251(text.toStdString());
}

}  // namespace pt
