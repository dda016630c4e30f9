// The module's own error types. ConvertError: a text or a format could not be converted (a format
// that does not fit its arguments); callers catch it and answer a failure result code.
#pragma once

#include <stdexcept>

namespace pt {

class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pt
