#pragma once

// The state of one read or write while the binder walks a value: the options, and the path to
// the member at hand, so that errors can say where they happened. Lives on the calling thread's
// stack for one call; converters receive it and pass it on to `Decode` and `Encode`.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/json/options.h"

namespace qm::json {

class Context {
 public:
  explicit Context(const Options& options, std::string_view recordName = {})
      : options_(options), recordName_(recordName) {}

  const Options& GetOptions() const { return options_; }

  // "items[2].price"; empty at the top. A key read from the text appears as it is when it is
  // printable text, else as `kUnprintableKey`, so that no error text carries control bytes.
  std::string Path() const;
  static constexpr std::string_view kUnprintableKey = "(a key that is not printable text)";
  static std::string_view ShownKey(std::string_view key);

  // Throws `ShapeError`: "<source>: <record>: <path>: <message>".
  [[noreturn]] void Fail(std::string_view message) const;
  // Throws `WriteError` in the same form.
  [[noreturn]] void FailWrite(std::string_view message) const;

  // Marks a step of the path while it is alive.
  class Step {
   public:
    Step(Context& context, std::string_view key) : context_(context) {
      context_.path_.emplace_back(key);
    }
    Step(Context& context, std::size_t index) : context_(context) {
      context_.path_.emplace_back(index);
    }
    ~Step() { context_.path_.pop_back(); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    Context& context_;
  };

  // Set while a record picked through "$type" is read, so that the member is not taken as
  // unknown. Read and cleared by the record.
  bool TakeTypeMember() {
    const bool was = typeMember_;
    typeMember_ = false;
    return was;
  }
  void MarkTypeMember() { typeMember_ = true; }

 private:
  std::string Describe(std::string_view message) const;

  const Options& options_;
  std::string_view recordName_;
  std::vector<std::variant<std::string_view, std::size_t>> path_;
  bool typeMember_ = false;
};

}  // namespace qm::json
