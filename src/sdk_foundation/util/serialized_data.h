#pragma once

// One JSON-backed data object per type `T`, kept in the app's internal files directory under
// the type's full name in lower case: "<files>/game.save.data", with numbered slots
// "game.save2.data". `data()` loads the current slot on first use; a slot that does not load
// starts from a new default `T`. `T` is a record with a full name (`Named(...)` or `kTypeName`).
//
// The state is per type and per runtime; use it from one thread (the main thread).

#include <optional>
#include <string>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/text/strings.h"
#include "sdk_foundation/util/json_util.h"

namespace ZaraDuz::Util {

template <class T>
class SerializedData {
 public:
  static_assert(!qm::json::RecordName<T>().empty(), "the data type needs a full name");

  static int currentIndex() { return State().currentIndex; }

  static const std::string& Path() {
    auto& state = State();
    if (state.path.empty()) {
      state.path = FileUtil::InternalPersistentPath() + "/" +
                   qm::text::ToLower(qm::json::RecordName<T>()) + ".data";
    }
    return state.path;
  }

  // `Path()` with the slot number before its last "."; the path itself for a negative index.
  static std::string GetPath(int index) {
    std::string path = Path();
    if (index >= 0) {
      const auto dot = path.rfind('.');
      path.insert(dot == std::string::npos ? path.size() : dot, std::to_string(index));
    }
    qm::Log::Info(path);
    return path;
  }

  static T& data() {
    auto& state = State();
    if (!state.data) Load(state.currentIndex);
    return *state.data;
  }

  static void Load(int index) {
    auto& state = State();
    const bool otherSlot = index != state.currentIndex;
    state.currentIndex = index;
    try {
      state.data = JsonUtil::LoadJson<T>(GetPath(index));
    } catch (...) {
      qm::Log::Error(qm::DescribeException(std::current_exception()));
      // Another slot's data must not be saved into this one.
      if (otherSlot) state.data.reset();
    }
    if (!state.data) {
      qm::Log::Error("Load Data " + TypeShortName<T>() + " Fail, Create New. ");
      state.data.emplace();
    }
  }

  // A negative index means the current slot.
  static void Save(int index = -1) {
    if (index < 0) index = State().currentIndex;
    const T& value = data();
    JsonUtil::SaveJson(value, GetPath(index));
  }

 private:
  struct Slot {
    int currentIndex = -1;
    std::string path;
    std::optional<T> data;
  };
  static Slot& State() { return qm::Slot<Slot>(); }
};

}  // namespace ZaraDuz::Util
