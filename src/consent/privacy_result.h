#pragma once

// The outcomes of the consent step: `PrivacyResult` is what start-up gets (`isOK` false makes the
// launcher quit), `CommonDataResult` what one fetch of the agreement document gave. Plain values.
// Any thread.

#include <string>

namespace Quillmarsh::Privacy {

struct PrivacyResult {
  bool isOK = false;
  std::string extra;  // how the outcome came about, or an exception's text
  bool operator==(const PrivacyResult&) const = default;
};

struct CommonDataResult {
  bool isOK = false;  // the document parsed as a JSON object
  std::string extra;  // the document's text as received
  bool operator==(const CommonDataResult&) const = default;
};

}  // namespace Quillmarsh::Privacy
