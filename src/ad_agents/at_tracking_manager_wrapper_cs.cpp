/*
 * Logs that an IDFA request takes effect only on a real iOS device.
 */
#include "ad_agents/at_tracking_manager_wrapper_cs.h"

#include "platform/base/console.h"

namespace ZaraDuz::Wrapper::ATTrackingManagerWrapperCS {

void RequestIDFA() {
  qm::Log::Info("IDFA请求只在iOS真机平台上有效");
}

}  // namespace ZaraDuz::Wrapper::ATTrackingManagerWrapperCS
