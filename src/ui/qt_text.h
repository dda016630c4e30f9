// Windows-1251 texts at the edge of the windows: the module keeps its texts as Windows-1251
// bytes and converts them to and from Qt's strings only where a widget shows or takes them.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace pt {

QString FromCp1251(std::string_view text);
// A character the code page has no byte for becomes '?'.
std::string ToCp1251(const QString& text);

}  // namespace pt
