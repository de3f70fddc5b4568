#pragma once

// A device-local list of purchase record lines ("<name>;yyyy-MM-dd HH:mm:ss", local time) for
// the company's Java records viewer. The file "purchase_records.bytes" under the persistent data
// path holds the indented JSON array of lines, DES-enciphered with the settings' `recorderKey`
// and Base64-encoded, and is replaced whole on every record. A file that cannot be read is set
// aside under another name and the list starts empty, so no later write destroys it.
//
// Main thread.

#include <optional>
#include <string>
#include <vector>

namespace ZaraDuz::Util {

class PurchaseRecorder {
 public:
  static constexpr const char* kFileName = "purchase_records.bytes";

  // Appends a line for `name` and saves; the order id is not recorded.
  static void RecordPurchase(const std::string& name, const std::string& orderId);
  // Opens the Java viewer with every line; a failure of the viewer reaches the caller.
  static void ShowRecords();

  // The lines, loaded on first use.
  static const std::vector<std::string>& Records();
  static std::string FilePath();
  static std::string secretKey();
};

}  // namespace ZaraDuz::Util
