/*
 * Sends the integer foam height to a global shader value, converted to float.
 */
#include "plugin_helpers/floating_mgr.h"

#include "platform/engine/shader_globals.h"

void FloatingMgr::OnUpdate() {
  qm::engine::ShaderGlobals::Current().SetFloat("_FoamHight", static_cast<float>(FoamHight_));
}
