#pragma once

// The SDK's loading spinner, one instance on the SDK canvas made on first use. `Show` puts it up
// (optionally moved under another object), `Hide` takes it down, `Close` removes it for good; the
// next `Instance` makes a new one. While shown, its dots run round. Main thread only.

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace ZaraDuz {

class LoadingManager : public qm::engine::Component {
 public:
  static constexpr const char* TEMPLATE_PATH = "AnimatedLoading/Prefabs/Spinner/Spinner 1";
  static constexpr double kStepsPerSecond = 10;

  // The spinner, made when there is none.
  static LoadingManager& Instance();
  // The current spinner, or null; makes none.
  static LoadingManager* TryInstance();

  LoadingManager& Show(qm::engine::GameObject* parent = nullptr);
  LoadingManager& Hide();
  // Removes the spinner's object with this component.
  void Close();

  void OnCreated() override;
  void OnUpdate() override;
};

}  // namespace ZaraDuz
