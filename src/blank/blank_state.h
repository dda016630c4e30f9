// The value forms of a blank's state key list: integers, 14-digit date-times, money and texts.
// Every reader takes its default at the call and turns a missing, empty or malformed value into
// it; every writer removes the key's line when the value text is empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/name_value_list.h"
#include "support/numbers.h"

namespace pt {

// A decimal integer; anything else gives the default.
int32_t ReadStateInt(const NameValueList& state, std::string_view name, int32_t defaultValue);
// "YYYYMMDDHHNNSS" (trimmed; characters after the fourteenth ignored); a missing piece or an
// invalid date or time gives the default.
double ReadStateDateTime(const NameValueList& state, std::string_view name, double defaultValue);
// A "." decimal number (an exponent accepted), rounded to 1/10000; anything else the default.
Money ReadStateMoney(const NameValueList& state, std::string_view name, Money defaultValue);

void WriteStateInt(NameValueList& state, std::string_view name, int32_t value);
// Fractions of a second are dropped.
void WriteStateDateTime(NameValueList& state, std::string_view name, double value);
// Exactly five decimals: 12.5 is written 12.50000.
void WriteStateMoney(NameValueList& state, std::string_view name, Money value);
// Unchanged but for line breaks (CR, LF), each written as a blank; an empty text removes the line.
void WriteStateText(NameValueList& state, std::string_view name, std::string_view value);

// The history keys: "H.Count" and "H." + index.
inline constexpr std::string_view kHistoryCountKey = "H.Count";
inline constexpr std::string_view kHistoryLineKeyPrefix = "H.";

}  // namespace pt
