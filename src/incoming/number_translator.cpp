#include "incoming/number_translator.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support/comma_list.h"
#include "support/cp1251.h"
#include "tariff/blank_tar_session.h"

namespace pt {
namespace {

enum CacheItem : size_t { kThirdForm = 0, kTariffNumber = 1, kSecondForm = 2, kItems = 3 };

// A number that could not be found again under its own name ("=" ends a name) or would break
// the cache into other lines is translated without being cached.
bool Cacheable(std::string_view number) {
  return std::none_of(number.begin(), number.end(),
                      [](char c) { return c == '=' || static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

tNumberForms tNumberTranslator::Translate(std::string_view number, tBlankTarSession* session) {
  const std::string n = Trim(number);
  tNumberForms forms{n, n, n};
  if (n.empty() || session == nullptr) return forms;
  const bool cacheable = Cacheable(n);
  if (cacheable && cache_.Has(n)) {
    const std::vector<std::string> items = SplitCommaList(cache_.Value(n));
    if (items.size() == kItems) {
      return {items[kTariffNumber], items[kSecondForm], items[kThirdForm]};
    }
    cache_.Set(n, "");
  }
  const bool answered = QueryNumberTranslation(session->GetTarParam(), n, forms);
  forms.ThirdForm = Trim(forms.ThirdForm);
  if (answered && cacheable) {
    cache_.Set(n, JoinCommaList({forms.ThirdForm, forms.TariffNumber, forms.SecondForm}));
  }
  return forms;
}

}  // namespace pt
