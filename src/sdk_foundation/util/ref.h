#pragma once

// A shared reference to a record that may be null, as the configuration's nested records are:
// readers share one loaded object and change it in place, and a document may set a member to
// null. Reading through a null `Ref` throws `MissingObjectError` naming the record, so a missing
// part of a configuration is an error, never undefined behaviour. Test it first where null is a
// normal case.
//
// JSON reads null as a null `Ref` and an object as a new record; it writes a null `Ref` as null.
// A plain value: copies share the record. Any thread, as the record it points to allows.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/base/errors.h"
#include "platform/json/fields.h"

namespace ZaraDuz::Util {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(std::shared_ptr<T> pointer) : pointer_(std::move(pointer)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : pointer_(other.Shared()) {}

  template <class... A>
  static Ref Make(A&&... args) {
    return Ref(std::make_shared<T>(std::forward<A>(args)...));
  }

  T& operator*() const { return Get(); }
  T* operator->() const { return &Get(); }
  T& Get() const {
    if (!pointer_) {
      const auto name = qm::json::RecordName<std::remove_cv_t<T>>();
      throw qm::MissingObjectError(std::string(name.empty() ? "record" : name) + " is null");
    }
    return *pointer_;
  }
  // The record, or null.
  T* get() const { return pointer_.get(); }
  const std::shared_ptr<T>& Shared() const { return pointer_; }

  explicit operator bool() const { return pointer_ != nullptr; }
  bool operator==(std::nullptr_t) const { return pointer_ == nullptr; }
  void Reset() { pointer_.reset(); }

 private:
  std::shared_ptr<T> pointer_;
};

}  // namespace ZaraDuz::Util

namespace qm::json {

template <class T>
struct Codec;

// Templates over the value and context types so that this header needs only the declarations:
// the binder that instantiates them is included where records are read.
template <class T>
struct Codec<ZaraDuz::Util::Ref<T>> {
  template <class V, class C>
  static ZaraDuz::Util::Ref<T> Read(const V& value, C& context) {
    if (value.IsNull()) return {};
    auto made = std::make_shared<T>();
    DecodeInto(value, *made, context);
    return made;
  }
  template <class C>
  static auto Write(const ZaraDuz::Util::Ref<T>& in, C& context)
      -> decltype(Encode(std::declval<const T&>(), context)) {
    if (!in) return {};
    return Encode(*in, context);
  }
};

}  // namespace qm::json
