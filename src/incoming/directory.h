// The directory lookups of the incoming blank: settlements by code and by name, subscribers by
// name, and the translation of a called number, each one query record sent to the host's
// directory. A lookup the host does not answer hands back the query's status and changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

// What the settlement found by its code carries besides its names.
struct tSettlementDetails {
  int32_t DirValue = 0;  // kept by the blank as FSourceDirValue
  int32_t FurtherValue = 0;
  std::array<std::string, 4> Texts;
};

// Looks up the settlement of `code` (with the access prefix; at most 16 characters are sent) in
// database `dbIndex`. A given `names` list is emptied first. Answered (0): `names` gets the first
// element's names, upper-cased (an empty names text gives one empty name), and `details` its
// values. Otherwise the query's status, with nothing else changed.
int32_t FindSettlementByCode(int32_t dbIndex, std::string_view code,
                             std::vector<std::string>* names, tSettlementDetails* details);

// The names of a settlement found by its code that a caller may take: those with more than
// blanks, in order. None is "not found", also for an answered query (its empty names text gives one
// empty name).
std::vector<std::string> UsableSettlementNames(const std::vector<std::string>& names);

// Looks up settlements by `searchText` (at most 128 characters are sent). Every answered name,
// upper-cased, that begins with the search text (or every name when the text holds "%") adds the
// comma list "code,name", the code without the access prefix. 1 without a result list; the
// query's status when not answered; else 0.
int32_t FindSettlementsByName(int32_t dbIndex, std::string_view searchText,
                              std::vector<std::string>* result);

// Looks up subscribers by `name` (at most 100 characters are sent). Every answered subscriber
// with a phone adds the comma list "phone,name,address" (street, house and " кв. " flat). 1
// without a result list; the query's status when not answered; else 0.
int32_t FindSubscribersByName(int32_t dbIndex, std::string_view name,
                              std::vector<std::string>* result);

// The forms of a called number the tariff subsystem and the host use.
struct tNumberForms {
  std::string TariffNumber;
  std::string SecondForm;
  std::string ThirdForm;
};

// Translates `number` by the rules of the calling point `callingPoint` (database 0). The tariff
// number and the third form start as the number, the second form keeps the value it had; when
// the host answers a prefix the number begins with, that prefix is replaced in each form by the
// form's answered replacement. True when the directory answered (whether or not a rule matched).
bool QueryNumberTranslation(int32_t callingPoint, std::string_view number, tNumberForms& forms);

}  // namespace pt
