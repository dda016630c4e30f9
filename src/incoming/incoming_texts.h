// The incoming blank's texts and template fields: its help lines, its print template file and how
// that file is read. The operations themselves (GetTemplateValue, GetPartyInfo, GetCaption,
// GetPrintTemplate, and the class's GetTemplateHelp) are tIncomingMTF's, in incoming_texts.cpp.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "support/cp1251.h"

namespace pt {

// The print template of the incoming blank, read from the process's current folder. The file is
// Windows-1251 and is taken byte for byte.
inline constexpr std::string_view kIncomingTemplateFile = "Incoming.fmt";

// The help lines the incoming blank adds for its template id, after the base help text and a
// CR LF; no line break after the last.
inline constexpr std::string_view kIncomingTemplateHelp = PT_W1251(
    "%DESTPHONES    Телефоны вызываемого абонента\r\n"
    "%DESTNAME      Фамилия вызываемого абонента\r\n"
    "%SOURCEPLACE   Название вызывающего пункта\r\n"
    "%SOURCECODE    Код вызывающего пункта\r\n"
    "%SOURCEOPER    Вызывающий оператор\r\n"
    "%SOURCENORDER  Номер заказа на вызывающей стороне\r\n"
    "%ZAKDUR        Заказанная продолжительность разговора (сек.)\r\n"
    "%SERVICES      Список заказанных услуг\r\n"
    "%SERVNOTES     Список выставленных служебных отметок\r\n"
    "%SHORTTALKINFO Краткая информация о состоявшемся разговоре");

// A template file that cannot be opened or read; the message names the file.
class TemplateFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The lines of a file's text, each followed by CR LF. A CR, an LF or a CR LF ends a line; a text
// that ends in a line break has no empty line after it. Every other byte is kept.
std::string TemplateLines(std::string_view bytes);

// The lines (TemplateLines) of the file at `path`. Throws TemplateFileError.
std::string ReadTemplateFile(const std::string& path);

}  // namespace pt
