// tNumberTranslator: the incoming blank's number translation with its cache (FNumberCache). A
// number is asked of the host's directory once, by the calling point of the blank's tariff
// session, and then answered from the cache until the cache is emptied when dialling ends.
#pragma once

#include <string_view>

#include "incoming/directory.h"
#include "support/name_value_list.h"

namespace pt {

class tBlankTarSession;

class tNumberTranslator {
 public:
  // The forms of the trimmed `number`; all three are that number when it is empty or there is
  // no session. A cache entry that does not read back as three items is dropped and the number
  // translated again. A translation the directory did not answer is not cached, so the next
  // tariff operation asks again instead of pricing the untranslated number until dialling ends.
  tNumberForms Translate(std::string_view number, tBlankTarSession* session);
  // Forgets every translation.
  void Clear() { cache_.Clear(); }
  // The cache: name the trimmed number, value the comma list of third form, tariff number and
  // second form.
  const NameValueList& Cache() const { return cache_; }
  NameValueList& Cache() { return cache_; }

 private:
  NameValueList cache_;
};

}  // namespace pt
