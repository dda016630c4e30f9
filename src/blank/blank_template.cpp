// The base blank's print-template values (tRMTBlank::GetTemplateValue) and its default template.
#include "blank/blank_template.h"

#include <string>

#include "blank/blank_class.h"
#include "blank/rmt_blank.h"
#include "support/clock.h"
#include "support/date_format.h"
#include "support/format.h"
#include "wire/record.h"

namespace pt {
namespace {

constexpr std::string_view kNumberFormat = "%d";
constexpr std::string_view kTextFormat = "%s";
constexpr std::string_view kTimeFormat = "DD.MM.YYYY HH:NN";

// The value goes into the record as four raw bytes, separate from the text the placeholder
// returns, so the host gets the number itself whatever the format makes of it.
void PutInt(uint8_t* valueRecord, int32_t value) {
  uint8_t bytes[4];
  StoreI32(bytes, value);
  PutValue(valueRecord, kValueInt, bytes, 4);
}

void PutDateTime(uint8_t* valueRecord, double value) {
  uint8_t bytes[8];
  StoreF64(bytes, value);
  PutValue(valueRecord, kValueDateTime, bytes, 8);
}

void PutText(uint8_t* valueRecord, std::string_view text) {
  PutValue(valueRecord, kValueText, text.data(), static_cast<int32_t>(text.size()));
}

// A date-time placeholder: the formatted time and kind 5 when it is above 0; else empty, kind 1.
std::string TimeValue(double time, std::string_view format, uint8_t* valueRecord) {
  // Written as a negated test so that a NaN takes the empty branch too; `time <= 0` would let it
  // through to the formatter.
  if (!(time > 0)) {
    PutText(valueRecord, {});
    return {};
  }
  PutDateTime(valueRecord, time);
  return FormatDateTime(format, time);
}

// An operator id: the number in the format and kind 2 when it is 0 or more; else empty, kind 1.
std::string OperatorValue(int32_t id, std::string_view format, uint8_t* valueRecord) {
  // A missing operator is -1, the fallback used by GetCurOper and LoadState; 0 counts as a real id
  // and is printed.
  if (id < 0) {
    PutText(valueRecord, {});
    return {};
  }
  std::string text = Format(format, {id});
  PutInt(valueRecord, id);
  return text;
}

}  // namespace

std::string_view StatusText(int32_t status) {
  switch (status) {
    case kStatusArchived:
      return PT_W1251("Архивирован");
    case kStatusAnnulled:
      return PT_W1251("Аннулирован");
    case kStatusPostponed:
      return PT_W1251("Отложен");
    case kStatusInService:
      return PT_W1251("На обслуживании");
    default:
      return {};
  }
}

std::string tRMTBlank::GetPrintTemplate() {
  return std::string(kBasePrintTemplate);
}

// A known name gives two results: the returned text and, in `valueRecord`, the value with its
// kind. A null `format` selects the placeholder's own default, while an empty one is used as
// given. An unknown name returns an empty text and leaves the record untouched.
std::string tRMTBlank::GetTemplateValue(int32_t, std::string_view name, const std::string* format,
                                        uint8_t* valueRecord) {
  // Names compare in upper case, which is how `Norder` and `OrderTime` in the default template
  // find their branches.
  const std::string key = UpperCase(name);
  auto formatOr = [format](std::string_view fallback) {
    return format != nullptr ? std::string_view(*format) : fallback;
  };
  if (key == "NORDER") {
    const int32_t number = GetOrderNumber();
    std::string text = Format(formatOr(kNumberFormat), {number});
    PutInt(valueRecord, number);
    return text;
  }
  if (key == "PAYMTYPE") {
    const std::string_view typeName = BlankClass().GetTypeName();
    std::string text = Format(formatOr(kTextFormat), {typeName});
    PutText(valueRecord, typeName);
    return text;
  }
  if (key == "NOW") {
    // The clock is read once, so the record and the text hold the same moment.
    const double now = Now();
    PutDateTime(valueRecord, now);
    return FormatDateTime(formatOr(kTimeFormat), now);
  }
  if (key == "ORDERTIME") return TimeValue(GetOrderTime(), formatOr(kTimeFormat), valueRecord);
  if (key == "PROCTIME") return TimeValue(GetProcTime(), formatOr(kTimeFormat), valueRecord);
  if (key == "CLOSETIME") return TimeValue(GetCloseTime(), formatOr(kTimeFormat), valueRecord);
  if (key == "ZAKDUR") {
    const int32_t d = GetZakDur();
    if (d < 0) {
      PutText(valueRecord, {});
      return {};
    }
    // The format receives the total seconds, then hours, minutes and seconds: 3725 gives 3725, 1,
    // 2, 5. The default format has one field and prints just the total; a template's own format
    // can use the other three.
    std::string text = Format(formatOr(kNumberFormat), {d, d / 3600, d % 3600 / 60, d % 60});
    PutInt(valueRecord, d);
    return text;
  }
  // The format is ignored here, as it is for HISTORY: the text is returned as it stands. A status
  // without a text prints as empty.
  if (key == "STATUS") {
    const std::string_view text = StatusText(GetStatus());
    PutText(valueRecord, text);
    return std::string(text);
  }
  if (key == "CUROPER") return OperatorValue(GetCurOper(), formatOr(kNumberFormat), valueRecord);
  if (key == "FIRSTOPER") {
    return OperatorValue(GetFirstOper(), formatOr(kNumberFormat), valueRecord);
  }
  if (key == "LASTOPER") return OperatorValue(GetLastOper(), formatOr(kNumberFormat), valueRecord);
  if (key == "HISTORY") {
    // The host can print the history only through the value record, so the
    // rendered text goes there too (cut to the record's room).
    std::string text = FHistory.Render();
    PutText(valueRecord, text);
    return text;
  }
  return {};
}

}  // namespace pt
