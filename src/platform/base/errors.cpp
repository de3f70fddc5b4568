/*
 * Turns a held exception into text by rethrowing it, which lets the catch clauses tell its type.
 */
#include "platform/base/errors.h"

#include <exception>
#include <typeinfo>

namespace qm {

std::string DescribeException(const std::exception_ptr& error) {
  if (!error) return "no exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace qm
