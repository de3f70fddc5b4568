/*
 * Builds the suffix digit by digit; twelve hexadecimal digits allow 16^12, or 2^48, different
 * values.
 */
#include "platform/files/temporary_name.h"

#include <random>

namespace qm::files {

std::string RandomNameSuffix() {
  std::random_device seed;
  std::uniform_int_distribution<unsigned> digit(0, 15);
  std::string suffix;
  for (int i = 0; i < 12; ++i)
    suffix += "0123456789abcdef"[digit(seed)];
  return suffix;
}

}  // namespace qm::files
