// Windows-1251 texts as the host compares and tidies them: the code page's letter case (a-z, а-я,
// ё and the other Cyrillic letters of the page; every other byte is its own capital) and
// trimming of every byte at or below the blank.
#pragma once

#include <string>
#include <string_view>

namespace pt::host {

std::string UpperCase(std::string_view cp1251);
std::string LowerCase(std::string_view cp1251);

std::string Trim(std::string_view text);       // both ends
std::string TrimRight(std::string_view text);  // the end only

}  // namespace pt::host
