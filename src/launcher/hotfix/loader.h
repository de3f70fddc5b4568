#pragma once

// Loads the game's code module from a path or URL through the engine's web request. Only a
// local file, the app's own packed files, a loopback address or HTTPS (whose certificate the
// request checks) may supply code, redirects included; anything else fails like a request
// error. Main thread: `LoadFromPath` is a routine for the singleton driver
// (`SingletonCreator::StartRoutine`), and its callbacks run on the main thread. A pool worker
// reads the image, checks it and writes its memory file; only the load itself, which runs the
// module's static constructors, is left to the main thread.
//
//   SingletonCreator::StartRoutine(Loader::LoadFromPath(path, onLoaded, onFailed));

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/loader/module.h"

namespace Builtin::Runtime::Util {

class Loader {
 public:
  using ModuleCallback = std::function<void(std::shared_ptr<qm::loader::Module>)>;
  using BytesCallback = std::function<void(std::vector<std::uint8_t>)>;

  // Fetches the module image and loads it. A failed request, a refused URL or bytes that are no
  // loadable module log "[BuiltinEntry] LoadFromPath request url: <url> fail: <reason>" and
  // call `failCallback` when given.
  static qm::engine::Routine LoadFromPath(std::string path, ModuleCallback callback,
                                          std::function<void()> failCallback = {});

  // Fetches the bytes, blocking the calling thread; needs no frame loop. Not on the HTTP
  // thread.
  static void LoadFromPathSync(std::string path, BytesCallback callback,
                               std::function<void()> failCallback = {});

  // Whether `url` may supply code: "file://", "jar:file://", "https://", or "http://" to a
  // loopback host ("localhost", 127.0.0.0/8, "[::1]").
  static bool IsTrustedCodeUrl(const std::string& url);
};

}  // namespace Builtin::Runtime::Util
