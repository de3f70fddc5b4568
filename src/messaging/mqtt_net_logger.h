#pragma once

// Where the managed MQTT client writes its own log lines. The messaging client hands it the
// discarding logger, so none of those lines reach any output; tests hand it a recording one.
// Any thread may write.

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace Quillmarsh::Infra::Messaging::MQTTClient {

enum class MqttNetLogLevel { Verbose, Info, Warning, Error };

class IMqttNetLogger {
 public:
  virtual ~IMqttNetLogger() = default;
  virtual void Publish(MqttNetLogLevel level, std::string_view source, std::string_view message,
                       std::exception_ptr error) = 0;
};

// Drops everything.
class MqttNetNullLogger final : public IMqttNetLogger {
 public:
  void Publish(MqttNetLogLevel, std::string_view, std::string_view, std::exception_ptr) override {}
};

// Adds the source name to each line.
class MqttNetSourceLogger {
 public:
  MqttNetSourceLogger(std::shared_ptr<IMqttNetLogger> logger, std::string source)
      : logger_(std::move(logger)), source_(std::move(source)) {}

  void Verbose(std::string_view message) { Write(MqttNetLogLevel::Verbose, message, {}); }
  void Info(std::string_view message) { Write(MqttNetLogLevel::Info, message, {}); }
  void Warning(std::string_view message, std::exception_ptr error = {}) {
    Write(MqttNetLogLevel::Warning, message, std::move(error));
  }
  void Error(std::string_view message, std::exception_ptr error = {}) {
    Write(MqttNetLogLevel::Error, message, std::move(error));
  }

 private:
  void Write(MqttNetLogLevel level, std::string_view message, std::exception_ptr error) {
    try {
      logger_->Publish(level, source_, message, std::move(error));
    } catch (...) {
      // A logger that throws must not end the loop that writes to it.
    }
  }

  std::shared_ptr<IMqttNetLogger> logger_;
  std::string source_;
};

}  // namespace Quillmarsh::Infra::Messaging::MQTTClient
