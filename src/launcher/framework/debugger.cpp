#include "launcher/framework/debugger.h"

#include "launcher/framework/type_name.h"

namespace Builtin::Log {

namespace {
std::string Wrap(std::string_view colour, std::string_view str) {
  std::string out = "<color=#";
  out.append(colour).append(">").append(str).append("</color>");
  return out;
}
}  // namespace

std::string Debugger::GreenLog(std::string_view str) {
  return Wrap("00ff00ff", str);
}
std::string Debugger::CyanLog(std::string_view str) {
  return Wrap("00ffffff", str);
}
std::string Debugger::RedLog(std::string_view str) {
  return Wrap("ff0000ff", str);
}
std::string Debugger::YellowLog(std::string_view str) {
  return Wrap("ffeb04ff", str);
}

std::string Debugger::Line(std::string_view text, std::string_view tag) {
  std::string line = "[";
  line.append(tag).append("] ").append(text);
  return line;
}

void Debugger::Write(qm::LogKind kind, const std::string& text, std::string_view tag) {
  qm::Log::Write(kind, Line(text, tag));
}

std::string Debugger::ExceptionText(const std::exception& error) {
  return Common::Framework::DottedTypeName(typeid(error)) + ": " + error.what();
}

}  // namespace Builtin::Log
