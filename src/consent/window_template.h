#pragma once

// What the consent windows share: the live window of a type (none once it or its object is
// doomed), a new one made from the window's template and kept hidden (a missing template is
// logged and gives none), and a child's component found by path. Main thread.

#include <exception>
#include <string>
#include <string_view>

#include "platform/base/console.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"

namespace Quillmarsh::Privacy::detail {

template <class T>
T* LiveWindow(const qm::engine::Handle<T>& handle) {
  auto* current = handle.TryGet();
  if (!current || current->IsDoomed() || current->Owner().IsDoomed()) return nullptr;
  return current;
}

template <class T>
T* WindowFromTemplate(const char* templatePath) {
  qm::engine::GameObject* stored = nullptr;
  try {
    stored = qm::engine::Templates::Current().Find(templatePath);
  } catch (const std::exception& e) {
    qm::Log::Error(e.what());
  }
  if (!stored) {
    qm::Log::Error(std::string("path:") + templatePath + "没有找到隐私弹窗的预制体");
    return nullptr;
  }
  auto& object = qm::engine::Instantiate(*stored);
  auto& window = object.AddComponent<T>();
  object.SetActive(false);
  return &window;
}

template <class T>
qm::engine::Handle<T> Lookup(qm::engine::GameObject& root, std::string_view path) {
  auto* node = root.Find(path);
  return node ? qm::engine::Handle<T>(node->GetComponent<T>()) : qm::engine::Handle<T>();
}

}  // namespace Quillmarsh::Privacy::detail
