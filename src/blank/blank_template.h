// Print-template fields of the base blank: the help text that lists the base placeholders and the
// default template text. The placeholder values themselves are tRMTBlank::GetTemplateValue; a
// blank kind puts its own placeholders and help lines in front of these.
#pragma once

#include <string_view>

#include "support/cp1251.h"

namespace pt {

// GetTemplateHelp of the base blank class, lines separated by CR LF (none after the last).
inline constexpr std::string_view kBaseTemplateHelp = PT_W1251(
    "%NORDER      Номер заказа\r\n"
    "%PAYMTYPE    Тип бланка\r\n"
    "%NOW         Текущие дата и время\r\n"
    "%ORDERTIME   Время создания бланка\r\n"
    "%PROCTIME    Заказанное время разговора\r\n"
    "%CLOSETIME   Время закрытия бланка\r\n"
    "%STATUS      Статус заказа\r\n"
    "%CUROPER     ID оператора, работающего с бланком\r\n"
    "%FIRSTOPER   ID оператора, создавшего бланк\r\n"
    "%LASTOPER    ID последнего оператора, работавшего с бланком\r\n"
    "%HISTORY     История исполнения заказа");

// GetPrintTemplate of the base blank: four lines in the host's template language.
inline constexpr std::string_view kBasePrintTemplate = PT_W1251(
    "  Заказ № {\\Norder   }  от {\\OrderTime,\"DD.MM.YYYY HH:NN\"}\r\n"
    "\r\n"
    "  История: \r\n"
    "          {\\History                                      }");

// The text STATUS prints for a status; empty for a status without one.
std::string_view StatusText(int32_t status);

}  // namespace pt
