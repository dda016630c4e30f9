/*
 * On Windows, keeps a CRITICAL_SECTION inside the object's own byte buffer, set up by the
 * constructor and deleted by the destructor. Elsewhere nothing here is compiled, since the
 * header's mutex version is complete.
 */
#include "platform/lock.h"

#ifdef _WIN32
#include <windows.h>

namespace pt {
namespace {

CRITICAL_SECTION* Section(unsigned char* storage) {
  return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

}  // namespace

static_assert(sizeof(CRITICAL_SECTION) <= 8 * sizeof(void*), "room for a CRITICAL_SECTION");

CriticalSection::CriticalSection() {
  InitializeCriticalSection(Section(section_));
}

CriticalSection::~CriticalSection() {
  DeleteCriticalSection(Section(section_));
}

void CriticalSection::Enter() {
  EnterCriticalSection(Section(section_));
}

void CriticalSection::Leave() {
  LeaveCriticalSection(Section(section_));
}

}  // namespace pt
#endif
