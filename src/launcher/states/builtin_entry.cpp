/*
 * Owns the launcher's start-up state machine and ties it to the scene object's life. Creation
 * builds the machine, adds the states and starts it at `FsmPrepare`; after that, each frame's
 * update is passed on to it. Which state follows which is not decided here.
 */
#include "launcher/states/builtin_entry.h"

#include "launcher/hotfix/fsm_download.h"
#include "launcher/hotfix/fsm_unzip.h"
#include "launcher/states/fsm_clean_cache.h"
#include "launcher/states/fsm_editor_simulate.h"
#include "launcher/states/fsm_get_config.h"
#include "launcher/states/fsm_host_play.h"
#include "launcher/states/fsm_hotfix_done.h"
#include "launcher/states/fsm_hotfix_entry.h"
#include "launcher/states/fsm_init.h"
#include "launcher/states/fsm_load_hotfix.h"
#include "launcher/states/fsm_offline_play.h"
#include "launcher/states/fsm_online_play.h"
#include "launcher/states/fsm_prepare.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace Builtin::Runtime {

void BuiltinEntry::OnCreated() {
  using namespace FsmNode;
  // The machine gets a handle to this object rather than a plain pointer, so its holder can tell
  // when the object is gone.
  _machine = std::make_unique<Common::Framework::StateMachine>(
      qm::engine::Handle<qm::engine::GameObject>(Owner()));
  _machine->AddNode<FsmPrepare>();
  _machine->AddNode<FsmInit>();
  _machine->AddNode<FsmCleanCache>();
  _machine->AddNode<FsmGetConfig>();
  _machine->AddNode<FsmLoadHotfix>();
  _machine->AddNode<FsmEditorSimulate>();
  _machine->AddNode<FsmOfflinePlay>();
  _machine->AddNode<FsmHostPlay>();
  _machine->AddNode<FsmOnlinePlay>();
  _machine->AddNode<FsmDownload>();
  _machine->AddNode<FsmUnZip>();
  _machine->AddNode<FsmHotfixEntry>();
  _machine->AddNode<FsmHotfixDone>();
  // Started last, so that the other nodes are already in the machine should the first state hand
  // over at once.
  _machine->Run<FsmPrepare>();
}

void BuiltinEntry::OnUpdate() {
  // The machine is null until `OnCreated` has made it, and an update before that does nothing.
  if (_machine) _machine->Update();
}

}  // namespace Builtin::Runtime
