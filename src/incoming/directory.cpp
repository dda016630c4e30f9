#include "incoming/directory.h"

#include "incoming/directory_records.h"
#include "support/comma_list.h"
#include "support/cp1251.h"
#include "wire/host_requests.h"
#include "wire/query_record.h"

namespace pt {
namespace {

// Directory lookups carry no record number, only the database index in the key's high half.
constexpr int32_t kNoRecord = -1;
int32_t DatabaseKeyHigh(int32_t dbIndex) {
  return dbIndex & 0xF;
}

// A names text split at every comma, each name upper-cased. An empty text gives one empty name;
// a comma at the end adds none.
std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> names;
  do {
    const size_t comma = text.find(',');
    names.push_back(UpperCase(text.substr(0, comma)));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  } while (!text.empty());
  return names;
}

// The settlement record with its elements' sizes set.
QueryRecord SettlementRecord(size_t size, int32_t searchBy, int32_t announced, int32_t room,
                             size_t elementSize) {
  namespace r = directory_records::settlement;
  QueryRecord q(size);
  q.SetI32(r::kZero, 0);
  q.SetI32(r::kSearchBy, searchBy);
  q.SetI32(r::kCount, announced);
  q.SetI32(r::kElementsAt, static_cast<int32_t>(r::kElements));
  for (int32_t i = 0; i < room; ++i) {
    q.SetI32(r::kElements + static_cast<size_t>(i) * elementSize + r::kElementLength,
             static_cast<int32_t>(elementSize));
  }
  return q;
}

}  // namespace

int32_t FindSettlementByCode(int32_t dbIndex, std::string_view code,
                             std::vector<std::string>* names, tSettlementDetails* details) {
  namespace r = directory_records::settlement;
  if (names != nullptr) names->clear();
  QueryRecord q = SettlementRecord(r::kByCodeSize, r::kByCode, r::kByCodeRoom, r::kByCodeRoom,
                                   r::kFullElementSize);
  q.PutText(r::kSearchText, code, r::kCodeChars);
  const int32_t status = q.Run(r::kFunction, DatabaseKeyHigh(dbIndex), kNoRecord);
  if (status != 0) return status;
  // The first element is read even when none was counted: "not found" is its empty names text.
  const size_t element = r::kElements;
  if (names != nullptr) *names = SplitNames(q.Text(element + r::kNames, r::kNamesChars));
  if (details != nullptr) {
    details->DirValue = q.I32(element + r::kDirValue);
    details->FurtherValue = q.I32(element + r::kFurtherValue);
    for (size_t i = 0; i < details->Texts.size(); ++i) {
      details->Texts[i] = q.Text(element + r::kFurtherTexts[i], r::kFurtherTextChars);
    }
  }
  return 0;
}

int32_t FindSettlementsByName(int32_t dbIndex, std::string_view searchText,
                              std::vector<std::string>* result) {
  namespace r = directory_records::settlement;
  if (result == nullptr) return 1;
  result->clear();
  QueryRecord q = SettlementRecord(r::kByNameSize, r::kByName, r::kByNameAnnounced, r::kByNameRoom,
                                   r::kShortElementSize);
  q.PutText(r::kSearchText, searchText, r::kNameChars);
  const int32_t status = q.Run(r::kFunction, DatabaseKeyHigh(dbIndex), kNoRecord);
  if (status != 0) return status;
  const int32_t count = q.Count(r::kCount, r::kByNameRoom);
  if (count == 0) return 0;
  const std::string prefix = GetAccessPrefix();
  const bool matchAll = searchText.find('%') != std::string_view::npos;
  for (int32_t i = 0; i < count; ++i) {
    const size_t element = r::kElements + static_cast<size_t>(i) * r::kShortElementSize;
    std::string code = q.Text(element + r::kCode, r::kCodeAnswerChars);
    if (code.starts_with(prefix)) code.erase(0, prefix.size());
    for (const std::string& name : SplitNames(q.Text(element + r::kNames, r::kNamesChars))) {
      if (matchAll || name.starts_with(searchText)) result->push_back(JoinCommaList({code, name}));
    }
  }
  return 0;
}

int32_t FindSubscribersByName(int32_t dbIndex, std::string_view name,
                              std::vector<std::string>* result) {
  namespace r = directory_records::subscriber;
  if (result == nullptr) return 1;
  result->clear();
  QueryRecord q(r::kSize);
  q.SetI32(r::kPattern + r::kElementLength, r::kPatternLength);
  q.PutText(r::kPattern + r::kName, name, r::kPatternNameChars);
  q.SetI32(r::kCount, r::kAnnounced);
  q.SetI32(r::kElementsAt, static_cast<int32_t>(r::kElements));
  for (int32_t i = 0; i < r::kRoom; ++i) {
    q.SetI32(r::kElements + static_cast<size_t>(i) * r::kElementSize + r::kElementLength,
             static_cast<int32_t>(r::kElementSize));
  }
  const int32_t status = q.Run(r::kFunction, DatabaseKeyHigh(dbIndex), kNoRecord);
  if (status != 0) return status;
  const int32_t count = q.Count(r::kCount, r::kRoom);
  for (int32_t i = 0; i < count; ++i) {
    const size_t element = r::kElements + static_cast<size_t>(i) * r::kElementSize;
    const std::string phone = Trim(q.Text(element + r::kPhone, r::kPhoneChars));
    if (phone.empty()) continue;
    std::string address = Trim(q.Text(element + r::kStreet, r::kStreetChars));
    const std::string house = Trim(q.Text(element + r::kHouse, r::kHouseChars));
    const std::string flat = Trim(q.Text(element + r::kFlat, r::kFlatChars));
    if (!address.empty() && !house.empty()) address += " " + house;
    if (!address.empty() && !flat.empty()) {
      address += PT_W1251(" кв. ");
      address += flat;
    }
    result->push_back(JoinCommaList({phone, q.Text(element + r::kName, r::kNameChars), address}));
  }
  return 0;
}

bool QueryNumberTranslation(int32_t callingPoint, std::string_view number, tNumberForms& forms) {
  namespace r = directory_records::translation;
  forms.TariffNumber = std::string(number);
  forms.ThirdForm = std::string(number);
  if (number.empty()) return false;
  QueryRecord q(r::kSize);
  q.SetI32(r::kCallingPoint, callingPoint);
  q.SetI32(r::kZero, 0);
  q.PutText(r::kNumber, number, r::kTextChars);
  constexpr int32_t kDatabaseZero = 0;
  if (q.Run(r::kFunction, kDatabaseZero, kNoRecord) != 0) return false;
  const std::string prefix = q.Text(r::kPrefix, r::kTextChars);
  if (prefix.empty() || !number.starts_with(prefix)) return true;
  const std::string_view rest = number.substr(prefix.size());
  forms.TariffNumber = q.Text(r::kTariffPrefix, r::kTextChars) + std::string(rest);
  forms.SecondForm = q.Text(r::kSecondPrefix, r::kTextChars) + std::string(rest);
  forms.ThirdForm = q.Text(r::kThirdPrefix, r::kTextChars) + std::string(rest);
  return true;
}

}  // namespace pt
