#pragma once

// A Java class looked up by name and kept once found; a lookup that finds nothing is tried again
// next time. Any thread.

#include <mutex>
#include <string>

#include "platform/java/java_bridge.h"

namespace ZaraDuz::Wrapper {

class JavaClassCache {
 public:
  // Null when the class is not there; throws what the lookup throws.
  qm::java::JavaClass Get(qm::java::JavaBridge& bridge, const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!class_) class_ = bridge.TryFindClass(name);
    return class_;
  }

 private:
  std::mutex mutex_;
  qm::java::JavaClass class_;
};

// The current activity's application context; null without an activity.
qm::java::JavaObject ApplicationContext(qm::java::JavaBridge& bridge,
                                        const qm::java::JavaObject& activity);

}  // namespace ZaraDuz::Wrapper
