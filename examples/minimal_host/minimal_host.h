#pragma once

// The smallest host of the library: one app in one process. It makes the `Runtime`, supplies the
// ports that it has (here only the Java bridge, when it is handed a VM; the rest keep their
// defaults), installs the settings and resources through the composition root, and starts the
// engine. The embedder then calls `Frame()` once a frame until `QuitRequested()`.
//
// Made, driven and destroyed on one thread, which becomes the engine's main thread: on a phone the
// thread that runs the game loop, on the desk the program's own.

#include <jni.h>

#include <filesystem>

#include "platform/base/runtime.h"
#include "platform/settings/settings.h"

namespace minimal {

class MinimalHost {
 public:
  // `vm` may be null: then there is no Java side, and what needs it logs its failure.
  // Throws what the settings refuse.
  MinimalHost(JavaVM* vm, const std::filesystem::path& deviceFolder,
              const std::filesystem::path& resources, qm::Settings settings);
  ~MinimalHost();
  MinimalHost(const MinimalHost&) = delete;
  MinimalHost& operator=(const MinimalHost&) = delete;

  void Frame();
  bool QuitRequested();

 private:
  qm::Runtime runtime_;
};

}  // namespace minimal
