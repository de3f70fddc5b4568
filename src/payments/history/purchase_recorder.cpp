/*
 * Keeps purchase lines in one list per runtime, read from an encrypted file on first use and
 * written back whole after each new purchase. Reading, recording and showing all go through
 * `Loaded`, so they see the same list. `Save` and `Loaded` have to agree on the form: a JSON array
 * of strings, encrypted with the key from the settings.
 */
#include "payments/history/purchase_recorder.h"

#include <filesystem>

#include "payments/agents/channel_pay_agents.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/files/device_files.h"
#include "platform/json/binder.h"
#include "platform/settings/settings.h"
#include "platform/time/date_time.h"
#include "sdk_foundation/util/crypt_util.h"
#include "sdk_foundation/util/file_util.h"

namespace ZaraDuz::Util {

namespace {

// The loaded lines of the current runtime.
struct PurchaseRecords {
  // Empty means not loaded yet; an empty vector means loaded with nothing found.
  std::optional<std::vector<std::string>> records;
};

void Save(const std::vector<std::string>& records) {
  const auto json = qm::json::Write(records, {.format = qm::json::Format::Indented});
  const auto content = CryptUtil::EncryptDES(json, PurchaseRecorder::secretKey());
  qm::Log::Info("SaveContent:" + content);
  FileUtil::WriteFile(PurchaseRecorder::FilePath(), content);
}

std::vector<std::string>& Loaded() {
  auto& slot = qm::Runtime::Current().Get<PurchaseRecords>();
  if (slot.records) return *slot.records;
  // Set before the file is touched, so a missing or empty file is not looked for again in this
  // runtime.
  slot.records.emplace();
  const auto path = PurchaseRecorder::FilePath();
  if (!FileUtil::Exists(path)) return *slot.records;
  const auto text = FileUtil::ReadFile(path);
  // An empty file holds no records.
  if (text.empty()) return *slot.records;
  qm::Log::Info("AfterSave:" + text);
  try {
    *slot.records = qm::json::Read<std::vector<std::string>>(
        CryptUtil::DecryptDES(text, PurchaseRecorder::secretKey()));
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("purchase records unreadable: ") + e.what());
    // Drops whatever was read and moves the file aside, so that the next `Save` does not overwrite
    // it. A failed rename is ignored and recording goes on with an empty list.
    slot.records->clear();
    std::error_code ignored;
    const auto host = qm::files::DeviceFiles::Current().ToHost(path);
    std::filesystem::rename(host, host.string() + ".unreadable", ignored);
  }
  return *slot.records;
}

}  // namespace

std::string PurchaseRecorder::FilePath() {
  return qm::engine::PersistentDataPath() + "/" + kFileName;
}

std::string PurchaseRecorder::secretKey() {
  return qm::Settings::Current().recorderKey;
}

const std::vector<std::string>& PurchaseRecorder::Records() {
  return Loaded();
}

// Appends to the shared list itself, so `Records` shows the line at once. Repeated purchases are
// not merged: each adds a line of name, semicolon and time.
void PurchaseRecorder::RecordPurchase(const std::string& name, const std::string&) {
  auto& records = Loaded();
  records.push_back(name + ";" + qm::DateTime::Now().Format("yyyy-MM-dd HH:mm:ss"));
  Save(records);
}

void PurchaseRecorder::ShowRecords() {
  Agent::ShowPurchaseRecords(Loaded());
}

}  // namespace ZaraDuz::Util
