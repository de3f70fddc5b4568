/*
 * Asks an activity for its application context, and gives null without a Java call when there is
 * no activity.
 */
#include "ad_agents/java_class_cache.h"

namespace ZaraDuz::Wrapper {

qm::java::JavaObject ApplicationContext(qm::java::JavaBridge& bridge,
                                        const qm::java::JavaObject& activity) {
  if (!activity) return {};
  return bridge.Call<qm::java::JavaObject>(activity, "getApplicationContext");
}

}  // namespace ZaraDuz::Wrapper
