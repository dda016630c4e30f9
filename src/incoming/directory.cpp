/*
 * Asks the host's directory about settlements, subscribers and called numbers, and turns its
 * fixed-layout answers into strings and comma lists. Each lookup fills a QueryRecord with its
 * search values, sends it with Run, and reads the answer back out of the same record only after a
 * zero status. The two settlement searches share one record builder and one names splitter, but
 * differ in element size and in how they filter what comes back. No state is kept here between
 * calls, so the lookups need no particular order.
 */
#include "incoming/directory.h"

#include "pt_module.h"
#include "support/comma_list.h"
#include "support/cp1251.h"
#include "wire/host_requests.h"
#include "wire/query_record.h"

namespace pt {
namespace {

// Directory lookups carry no record number, only the database index in the key's high half.
constexpr int32_t kNoRecord = -1;
// The four further texts of a full settlement element.
constexpr size_t kFurtherTexts[] = {PT_Q_SETTLEMENT_EL_TEXT1, PT_Q_SETTLEMENT_EL_TEXT2,
                                    PT_Q_SETTLEMENT_EL_TEXT3, PT_Q_SETTLEMENT_EL_TEXT4};
// Only the low four bits of the index survive, so 0 to 15 pass unchanged while 16 becomes 0 and 17
// becomes 1.
int32_t DatabaseKeyHigh(int32_t dbIndex) {
  return dbIndex & 0xF;
}

// A names text split at every comma, each name upper-cased. An empty text gives one empty name;
// a comma at the end adds none.
std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> names;
  // Testing after the body is what yields the one empty name for an empty text. "a,,b," gives "A",
  // "" and "B": the inner gap counts as a name, and the text left after the last comma is empty,
  // which ends the loop. Blanks around a name are kept.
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
  QueryRecord q(size);
  q.SetI32(PT_Q_SETTLEMENT_ZERO, 0);
  q.SetI32(PT_Q_SETTLEMENT_SEARCH_BY, searchBy);
  // The announced count and the room are separate values: the first goes into the record, the
  // second only says how many elements get their length set below.
  q.SetI32(PT_Q_SETTLEMENT_COUNT, announced);
  q.SetI32(PT_Q_SETTLEMENT_ELEMENTS_AT, static_cast<int32_t>(PT_Q_SETTLEMENT_ELEMENTS));
  // The record size must cover the elements' offset plus room times elementSize, since a length is
  // written into each of those elements.
  for (int32_t i = 0; i < room; ++i) {
    q.SetI32(
        PT_Q_SETTLEMENT_ELEMENTS + static_cast<size_t>(i) * elementSize + PT_Q_SETTLEMENT_EL_LENGTH,
        static_cast<int32_t>(elementSize));
  }
  return q;
}

}  // namespace

int32_t FindSettlementByCode(int32_t dbIndex, std::string_view code,
                             std::vector<std::string>* names, tSettlementDetails* details) {
  // Emptied before the query, so a failed lookup leaves no names from an earlier one; details
  // keeps its old values in that case.
  if (names != nullptr) names->clear();
  QueryRecord q = SettlementRecord(PT_SIZE_Q_SETTLEMENT_BY_CODE, PT_Q_SETTLEMENT_BY_CODE,
                                   PT_Q_SETTLEMENT_BY_CODE_ROOM, PT_Q_SETTLEMENT_BY_CODE_ROOM,
                                   PT_Q_SETTLEMENT_EL_FULL_SIZE);
  q.PutText(PT_Q_SETTLEMENT_SEARCH_TEXT, code, PT_Q_SETTLEMENT_CODE_CHARS);
  const int32_t status = q.Run(PT_QF_SETTLEMENT, DatabaseKeyHigh(dbIndex), kNoRecord);
  if (status != 0) return status;
  // The first element is read even when none was counted: "not found" is its empty names text.
  const size_t element = PT_Q_SETTLEMENT_ELEMENTS;
  if (names != nullptr)
    *names = SplitNames(q.Text(element + PT_Q_SETTLEMENT_EL_NAMES, PT_Q_SETTLEMENT_EL_NAMES_CHARS));
  if (details != nullptr) {
    details->DirValue = q.I32(element + PT_Q_SETTLEMENT_EL_DIR_VALUE);
    details->FurtherValue = q.I32(element + PT_Q_SETTLEMENT_EL_FURTHER_VALUE);
    // The bound comes from Texts, so kFurtherTexts must have an offset for each of its places.
    for (size_t i = 0; i < details->Texts.size(); ++i) {
      details->Texts[i] = q.Text(element + kFurtherTexts[i], PT_Q_SETTLEMENT_EL_TEXT_CHARS);
    }
  }
  return 0;
}

std::vector<std::string> UsableSettlementNames(const std::vector<std::string>& names) {
  std::vector<std::string> usable;
  for (const std::string& name : names) {
    // Trimming serves the test only: {" ", " X"} gives {" X"}, with its leading blank.
    if (!Trim(name).empty()) usable.push_back(name);
  }
  return usable;
}

int32_t FindSettlementsByName(int32_t dbIndex, std::string_view searchText,
                              std::vector<std::string>* result) {
  if (result == nullptr) return 1;
  result->clear();
  QueryRecord q = SettlementRecord(PT_SIZE_Q_SETTLEMENT_BY_NAME, PT_Q_SETTLEMENT_BY_NAME,
                                   PT_Q_SETTLEMENT_BY_NAME_ANNOUNCED, PT_Q_SETTLEMENT_BY_NAME_ROOM,
                                   PT_Q_SETTLEMENT_EL_SHORT_SIZE);
  q.PutText(PT_Q_SETTLEMENT_SEARCH_TEXT, searchText, PT_Q_SETTLEMENT_NAME_CHARS);
  const int32_t status = q.Run(PT_QF_SETTLEMENT, DatabaseKeyHigh(dbIndex), kNoRecord);
  if (status != 0) return status;
  const int32_t count = q.Count(PT_Q_SETTLEMENT_COUNT, PT_Q_SETTLEMENT_BY_NAME_ROOM);
  if (count == 0) return 0;
  const std::string prefix = GetAccessPrefix();
  // A "%" anywhere in the text switches the prefix test off, because the test compares characters
  // literally and would look for the sign itself in the names.
  const bool matchAll = searchText.find('%') != std::string_view::npos;
  for (int32_t i = 0; i < count; ++i) {
    const size_t element =
        PT_Q_SETTLEMENT_ELEMENTS + static_cast<size_t>(i) * PT_Q_SETTLEMENT_EL_SHORT_SIZE;
    std::string code = q.Text(element + PT_Q_SETTLEMENT_EL_CODE, PT_Q_SETTLEMENT_EL_CODE_CHARS);
    // A code listed here has lost its prefix, so it must be put back before the code goes to
    // FindSettlementByCode. An empty prefix erases nothing.
    if (code.starts_with(prefix)) code.erase(0, prefix.size());
    for (const std::string& name :
         SplitNames(q.Text(element + PT_Q_SETTLEMENT_EL_NAMES, PT_Q_SETTLEMENT_EL_NAMES_CHARS))) {
      // The names are upper-cased but searchText is compared as given, so it must arrive in upper
      // case. Searching "NEW" in an element named "Newton,Old Newton" adds only "NEWTON"; with "%"
      // in the text both names are added, each under the same code.
      if (matchAll || name.starts_with(searchText)) result->push_back(JoinCommaList({code, name}));
    }
  }
  return 0;
}

int32_t FindSubscribersByName(int32_t dbIndex, std::string_view name,
                              std::vector<std::string>* result) {
  if (result == nullptr) return 1;
  result->clear();
  QueryRecord q(PT_SIZE_Q_SUBSCRIBER);
  // The search pattern carries a length of its own, apart from the element size set for the
  // answers below.
  q.SetI32(PT_Q_SUBSCRIBER_PATTERN + PT_Q_SUBSCRIBER_EL_LENGTH, PT_Q_SUBSCRIBER_PATTERN_LENGTH);
  q.PutText(PT_Q_SUBSCRIBER_PATTERN + PT_Q_SUBSCRIBER_EL_NAME, name,
            PT_Q_SUBSCRIBER_PATTERN_NAME_CHARS);
  q.SetI32(PT_Q_SUBSCRIBER_COUNT, PT_Q_SUBSCRIBER_ANNOUNCED);
  q.SetI32(PT_Q_SUBSCRIBER_ELEMENTS_AT, static_cast<int32_t>(PT_Q_SUBSCRIBER_ELEMENTS));
  for (int32_t i = 0; i < PT_Q_SUBSCRIBER_ROOM; ++i) {
    q.SetI32(PT_Q_SUBSCRIBER_ELEMENTS + static_cast<size_t>(i) * PT_Q_SUBSCRIBER_EL_SIZE +
                 PT_Q_SUBSCRIBER_EL_LENGTH,
             static_cast<int32_t>(PT_Q_SUBSCRIBER_EL_SIZE));
  }
  const int32_t status = q.Run(PT_QF_SUBSCRIBER, DatabaseKeyHigh(dbIndex), kNoRecord);
  if (status != 0) return status;
  const int32_t count = q.Count(PT_Q_SUBSCRIBER_COUNT, PT_Q_SUBSCRIBER_ROOM);
  for (int32_t i = 0; i < count; ++i) {
    const size_t element =
        PT_Q_SUBSCRIBER_ELEMENTS + static_cast<size_t>(i) * PT_Q_SUBSCRIBER_EL_SIZE;
    const std::string phone =
        Trim(q.Text(element + PT_Q_SUBSCRIBER_EL_PHONE, PT_Q_SUBSCRIBER_EL_PHONE_CHARS));
    if (phone.empty()) continue;
    std::string address =
        Trim(q.Text(element + PT_Q_SUBSCRIBER_EL_STREET, PT_Q_SUBSCRIBER_EL_STREET_CHARS));
    const std::string house =
        Trim(q.Text(element + PT_Q_SUBSCRIBER_EL_HOUSE, PT_Q_SUBSCRIBER_EL_HOUSE_CHARS));
    const std::string flat =
        Trim(q.Text(element + PT_Q_SUBSCRIBER_EL_FLAT, PT_Q_SUBSCRIBER_EL_FLAT_CHARS));
    // House and flat count only when there is a street, and a flat may follow a street without a
    // house. "Main", "5" and "12" give "Main 5 кв. 12"; without the house it is "Main кв. 12".
    if (!address.empty() && !house.empty()) address += " " + house;
    if (!address.empty() && !flat.empty()) {
      address += PT_W1251(" кв. ");
      address += flat;
    }
    result->push_back(JoinCommaList(
        {phone, q.Text(element + PT_Q_SUBSCRIBER_EL_NAME, PT_Q_SUBSCRIBER_EL_NAME_CHARS),
         address}));
  }
  return 0;
}

bool QueryNumberTranslation(int32_t callingPoint, std::string_view number, tNumberForms& forms) {
  // Set before any return, so the caller has the plain number in these two forms even when the
  // query fails. The number must not be a view into forms, whose strings are overwritten while it
  // is still being read.
  forms.TariffNumber = std::string(number);
  forms.ThirdForm = std::string(number);
  if (number.empty()) return false;
  QueryRecord q(PT_SIZE_Q_TRANSLATION);
  q.SetI32(PT_Q_TRANSLATION_CALLING_POINT, callingPoint);
  q.SetI32(PT_Q_TRANSLATION_ZERO, 0);
  q.PutText(PT_Q_TRANSLATION_NUMBER, number, PT_Q_TRANSLATION_CHARS);
  constexpr int32_t kDatabaseZero = 0;
  if (q.Run(PT_QF_TRANSLATION, kDatabaseZero, kNoRecord) != 0) return false;
  const std::string prefix = q.Text(PT_Q_TRANSLATION_PREFIX, PT_Q_TRANSLATION_CHARS);
  // No applicable rule still counts as answered, and the forms stay as set above.
  if (prefix.empty() || !number.starts_with(prefix)) return true;
  // For "8101234" with the answered prefix "810" the rest is "1234"; a tariff replacement of "7"
  // then gives "71234", and an empty one gives just "1234".
  const std::string_view rest = number.substr(prefix.size());
  forms.TariffNumber =
      q.Text(PT_Q_TRANSLATION_TARIFF_PREFIX, PT_Q_TRANSLATION_CHARS) + std::string(rest);
  forms.SecondForm =
      q.Text(PT_Q_TRANSLATION_SECOND_PREFIX, PT_Q_TRANSLATION_CHARS) + std::string(rest);
  forms.ThirdForm =
      q.Text(PT_Q_TRANSLATION_THIRD_PREFIX, PT_Q_TRANSLATION_CHARS) + std::string(rest);
  return true;
}

}  // namespace pt
