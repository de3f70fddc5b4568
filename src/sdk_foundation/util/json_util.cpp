/*
 * Holds the untyped overloads of `JsonUtil` and the steps its templates share: read settings, log
 * messages and the enciphered file path. An enciphered load reads the file, deciphers it and
 * parses the result, and an empty text at either of the first two stages ends it early.
 */
#include "sdk_foundation/util/json_util.h"

#include "platform/text/format.h"
#include "sdk_foundation/util/encrypt_handler.h"

namespace ZaraDuz::Util {

std::string JsonUtil::ToJson(const qm::json::Value& data, bool isPretty) {
  static_cast<void>(isPretty);
  return qm::json::Write(data, qm::json::Format::Indented);
}

qm::json::Value JsonUtil::ParseJson(std::string_view json) {
  return qm::json::Parse(json);
}

std::optional<qm::json::Value> JsonUtil::LoadJson(std::string_view filePath) {
  const std::string text = FileUtil::ReadFile(filePath);
  if (text.empty()) {
    LogEmpty(filePath);
    return std::nullopt;
  }
  // A file that holds the literal null gives a null value here, not an empty optional as the typed
  // overload does.
  return qm::json::Parse(text, filePath);
}

std::optional<qm::json::Value> JsonUtil::LoadJsonWithCrypt(std::string_view filePath,
                                                           std::string_view secret) {
  try {
    const auto plain = ReadDeciphered(filePath, secret);
    if (!plain) return std::nullopt;
    return qm::json::Parse(*plain, filePath);
  } catch (...) {
    LogLoadFailure(filePath, std::current_exception());
    return std::nullopt;
  }
}

std::shared_ptr<const qm::json::Options> JsonUtil::Settings(std::string_view source) {
  auto options = JsonReadSettings::Current().Options();
  if (source.empty()) return options;
  // The shared options are const and may be in use on other threads, so the source name goes into
  // a copy. Without a source the shared object itself is returned.
  auto named = std::make_shared<qm::json::Options>(*options);
  named->source = std::string(source);
  return named;
}

void JsonUtil::LogNotSerializable(const std::string& typeName) {
  qm::Log::Error("Serialized Type should be serializable: " + typeName);
}

void JsonUtil::LogEmpty(std::string_view filePath) {
  qm::Log::Error(qm::text::Format("File content is empty:{0}", filePath));
}

void JsonUtil::LogLoadFailure(std::string_view filePath, const std::exception_ptr& error) {
  qm::Log::Error("Failed to load " + std::string(filePath) + ": " + qm::DescribeException(error));
}

// Enciphering finishes before the file is touched, so a failure there leaves the old content in
// place. The write stands outside the try block, so its exceptions reach the caller.
void JsonUtil::WriteEnciphered(const std::string& json, std::string_view filePath,
                               std::string_view secret) {
  std::string enciphered;
  try {
    enciphered = EncryptHandler::Encrypt(json, secret);
  } catch (...) {
    qm::Log::Error("Failed to encipher " + std::string(filePath) + ": " +
                   qm::DescribeException(std::current_exception()));
    return;
  }
  FileUtil::WriteFile(filePath, enciphered);
}

// Exceptions pass through; both `LoadJsonWithCrypt` overloads catch them and answer with none.
std::optional<std::string> JsonUtil::ReadDeciphered(std::string_view filePath,
                                                    std::string_view secret) {
  const std::string text = FileUtil::ReadFile(filePath);
  if (text.empty()) {
    LogEmpty(filePath);
    return std::nullopt;
  }
  std::string plain = EncryptHandler::Decrypt(text, secret);
  // Logged with the same message as an empty file, so the log does not tell the two cases apart.
  if (plain.empty()) {
    LogEmpty(filePath);
    return std::nullopt;
  }
  return plain;
}

}  // namespace ZaraDuz::Util
