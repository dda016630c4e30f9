// The incoming blank's texts and template fields: placeholder values, help text, party lines,
// captions and the print template read from "Incoming.fmt".
#include "incoming/incoming_texts.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "incoming/incoming_mtf.h"
#include "registry/dial_address.h"
#include "registry/rmt_call.h"
#include "support/date_format.h"
#include "support/format.h"
#include "wire/record.h"

namespace pt {
namespace {

constexpr std::string_view kTextFormat = "%s";
constexpr std::string_view kTalkInfoFormat =
    PT_W1251("\"Разговор %4d:%2.2dс. \"DD\".\"MM\".\"YYYY HH\":\"NN");
// Minutes (not reduced to hours) and seconds of a duration.
constexpr std::string_view kMinutesFormat = "%d:%2.2d";
constexpr std::string_view kOperatorFormat = PT_W1251("Опер:.%s, Заказ № %s");
// Permitted durations from here up mean "no limit" and are not shown.
constexpr int32_t kFirstUnshownDuration = 2147483645;

std::string ThreeNuls() {
  return std::string(3, '\0');
}

std::string Minutes(int32_t seconds) {
  return Format(kMinutesFormat, {seconds / 60, seconds % 60});
}

void PutText(uint8_t* valueRecord, std::string_view text) {
  PutValue(valueRecord, kValueText, text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace

std::string TemplateLines(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16 + 2);
  bool lineOpen = false;  // characters since the last line break
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      out += "\r\n";
      lineOpen = false;
    } else {
      out.push_back(c);
      lineOpen = true;
    }
  }
  if (lineOpen) out += "\r\n";
  return out;
}

std::string ReadTemplateFile(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (file == nullptr) throw TemplateFileError(path + ": cannot open the print template");
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get()) != 0) {
    throw TemplateFileError(path + ": cannot read the print template");
  }
  return TemplateLines(bytes);
}

// ---- tIncomingMTF ----

std::string tIncomingMTF::GetCaption(int32_t index) {
  if (index == 0) return IncomingMTFClass().GetTypeName();
  if (index == 1) return {};
  return ThreeNuls();
}

std::string tIncomingMTF::GetPartyInfo(char party, int32_t line) {
  if (line < 0 || line > 2) return ThreeNuls();
  if (party == 'A') {
    switch (line) {
      case 0: {
        // The ordered and the permitted duration: "3:00/10:00", "/10:00", "3:00/" or "/".
        std::string text = "/";
        const int32_t ordered = GetZakDur();
        if (ordered > 0) text.insert(0, Minutes(ordered));
        const int32_t permitted = GetPermittedDuration();
        if (permitted >= 0 && permitted < kFirstUnshownDuration) text += Minutes(permitted);
        return text;
      }
      case 1:
        if (FSourceCode.empty()) return FSourcePlace;
        return "(" + FSourceCode + ") " + FSourcePlace;
      default:
        return Format(kOperatorFormat, {FSourceOper, FSourceNOrder});
    }
  }
  if (party == 'B') {
    switch (line) {
      case 0:
        return {};
      case 1: {
        const CallRef call = GetCall('B');
        if (call == nullptr) return {};
        const std::optional<tDialAddress> address = call->GetDialAddress();
        return address ? address->ShownNumber() : std::string();
      }
      default:
        return FDestName;
    }
  }
  return {};
}

std::string tIncomingMTF::GetPrintTemplate() {
  return ReadTemplateFile(std::string(kIncomingTemplateFile));
}

std::string tIncomingMTF::GetTemplateValue(int32_t templateId, std::string_view name,
                                           const std::string* format, uint8_t* valueRecord) {
  if (templateId != TemplateId()) return {};
  const std::string key = UpperCase(name);
  const std::string* text = key == "DESTPHONES"     ? &FDestPhones
                            : key == "DESTNAME"     ? &FDestName
                            : key == "SOURCEPLACE"  ? &FSourcePlace
                            : key == "SOURCECODE"   ? &FSourceCode
                            : key == "SOURCEOPER"   ? &FSourceOper
                            : key == "SOURCENORDER" ? &FSourceNOrder
                            : key == "SERVICES"     ? &FServices
                            : key == "SERVNOTES"    ? &FServNotes
                                                    : nullptr;
  if (text != nullptr) {
    // The value record carries the formatted text (with the default format, the value itself).
    std::string formatted =
        Format(format != nullptr ? std::string_view(*format) : kTextFormat, {*text});
    PutText(valueRecord, formatted);
    return formatted;
  }
  if (key == "SHORTTALKINFO") {
    const int32_t talk = GetTalkDuration();
    if (talk < 1) {
      PutText(valueRecord, {});
      return {};
    }
    // The format is a date-time format first (quoted parts copied), then a number format of the
    // talk's minutes and seconds.
    const std::string dated =
        FormatDateTime(format != nullptr ? std::string_view(*format) : kTalkInfoFormat, FTalkTime);
    std::string formatted = Format(dated, {talk / 60, talk % 60});
    PutText(valueRecord, formatted);
    return formatted;
  }
  // ZAKDUR is the base's own placeholder, answered the same way for this blank.
  return tRMTBlank::GetTemplateValue(templateId, name, format, valueRecord);
}

// ---- tIncomingMTFClass ----

std::string tIncomingMTFClass::GetTemplateHelp(int32_t templateId) const {
  std::string help = tBlankClass::GetTemplateHelp(templateId);
  if (templateId != TemplateId()) return help;
  if (!help.empty()) help += "\r\n";
  help += kIncomingTemplateHelp;
  return help;
}

}  // namespace pt
