// The incoming blank's keys of the saved state, written after the base keys
// and read after the base has loaded its own.
#include <string>

#include "blank/blank_state.h"
#include "incoming/incoming_mtf.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/numbers.h"

namespace pt {
namespace {

// No memo holds more note lines than this; a saved count above it is cut so
// that a forged count cannot make the load build gigabytes of empty lines.
constexpr int32_t kMaxNoteLines = 65536;

void WriteTrimmed(NameValueList& state, std::string_view name, std::string_view value) {
  WriteStateText(state, name, TrimView(value));
}

// A key that must hold a decimal integer: anything else stops the load.
int32_t ReadRequiredInt(const NameValueList& state, std::string_view name) {
  int32_t value = 0;
  if (!TryParseInt(state.Value(name), value)) {
    std::string message = "'";
    message.append(state.Value(name))
        .append("' is not a valid integer value for key ")
        .append(name);
    throw ConvertError(message);
  }
  return value;
}

}  // namespace

std::string tIncomingMTF::SaveState() {
  // The base keys "1", "2", "3", "14" and "99.-1" are already written with the
  // same values the incoming table gives them.
  NameValueList state(tRMTBlank::SaveState());
  WriteStateInt(state, "4", FCategType);
  WriteTrimmed(state, "5", FSourcePlace);
  WriteTrimmed(state, "6", FSourceCode);
  WriteTrimmed(state, "7", FSourceOper);
  WriteTrimmed(state, "8", FSourceNOrder);
  WriteTrimmed(state, "10", FDestPhones);
  WriteTrimmed(state, "11", FDestName);
  if (FZakDur > 0) WriteStateInt(state, "14", FZakDur);
  WriteTrimmed(state, "15", FServNotes);
  WriteTrimmed(state, "16", FServices);
  if (!TrimView(FNotes).empty()) {
    NameValueList lines(FNotes);
    WriteStateInt(state, "17.Count", static_cast<int32_t>(lines.Count()));
    for (size_t i = 0; i < lines.Count(); ++i) {
      WriteStateText(state, "17." + std::to_string(i), lines.LineView(i));
    }
  }
  WriteTrimmed(state, "19", FDialledNumber);
  if (FTalkTime != 0) WriteStateDateTime(state, "20", FTalkTime);
  if (FTalkEndTime != 0) WriteStateDateTime(state, "21", FTalkEndTime);
  if (FTalkDuration > 0) WriteStateInt(state, "22", FTalkDuration);
  if (FFinalSum > 0) WriteStateMoney(state, "23", FFinalSum);
  if (FChargedSum > 0) WriteStateMoney(state, "25", FChargedSum);
  WriteStateInt(state, "30", FSourceDirValue);
  WriteStateInt(state, "99.0", FInWork & 0x7F);
  WriteStateInt(state, "99.-1", FStatus);
  return state.Text();
}

void tIncomingMTF::LoadState(std::string_view text) {
  tRMTBlank::LoadState(text);
  NameValueList state(text);
  FOrderNumber = ReadRequiredInt(state, "1");
  double now = Now();
  FOrderTime = ReadStateDateTime(state, "2", now);
  FProcTime = ReadStateDateTime(state, "3", now);
  FCategType = ReadRequiredInt(state, "4");
  FSourcePlace = state.Value("5");
  FSourceCode = state.Value("6");
  FSourceOper = state.Value("7");
  FSourceNOrder = state.Value("8");
  FDestPhones = state.Value("10");
  FDestName = state.Value("11");
  FServNotes = state.Value("15");
  FServices = state.Value("16");
  int32_t noteLines = std::min(ReadStateInt(state, "17.Count", 0), kMaxNoteLines);
  FNotes.clear();
  for (int32_t i = 0; i < noteLines; ++i) {
    FNotes += state.Value("17." + std::to_string(i));
    FNotes += "\r\n";
  }
  FDialledNumber = state.Value("19");
  FTalkTime = ReadStateDateTime(state, "20", 0);
  FTalkEndTime = ReadStateDateTime(state, "21", 0);
  FTalkDuration = ReadStateInt(state, "22", 0);
  FFinalSum = ReadStateMoney(state, "23", 0);
  FChargedSum = ReadStateMoney(state, "25", 0);
  FSourceDirValue = ReadStateInt(state, "30", 0);
  FInWork = static_cast<uint8_t>(ReadStateInt(state, "99.0", 0) & 0xFF);
  FStatus = ReadStateInt(state, "99.-1", 0);
}

}  // namespace pt
