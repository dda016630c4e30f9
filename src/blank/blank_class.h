// tBlankClass: the class-level operations of a blank kind (its virtual constructor, type number
// and name, template ids and help, type option and the description of a saved state). The module
// registers one such class object; the registry creates blanks only through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pt {

class tRMTBlank;

class tBlankClass {
 public:
  virtual ~tBlankClass() = default;
  // The virtual constructor: a blank of this kind for the host handle, the session handle and the
  // database key.
  virtual std::shared_ptr<tRMTBlank> Create(uint32_t hostHandle, uint32_t sessionHandle,
                                            int64_t dbKey) const = 0;
  virtual int32_t GetTypeId() const = 0;
  // Zero-terminated Windows-1251 text with the lifetime of the library.
  virtual const char* GetTypeName() const = 0;
  // The type's name as the windows show it (their title and header): the name itself unless the
  // kind has it translated.
  virtual std::string GetTypeCaption() const { return GetTypeName(); }
  // The one template id of the kind: type number * 100 + 1000.
  int32_t TemplateId() const { return GetTypeId() * 100 + 1000; }
  // With room for at least one id: writes the template id into `ids` (little-endian int32), true.
  // Otherwise writes nothing, false. `count` becomes 1 in every case.
  virtual bool GetTemplateIds(uint8_t* ids, int32_t capacity, int32_t& count) const;
  // The help text listing the placeholders of a template id (the base placeholders for any id).
  virtual std::string GetTemplateHelp(int32_t templateId) const;
  virtual std::string DescribeState(const char* data, int32_t length) const = 0;
  virtual int32_t GetTypeOption() const { return -1; }
};

}  // namespace pt
