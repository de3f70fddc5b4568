// qm_e2e_preferences_writer FILE: saves the preferences store at FILE over and over, each
// generation with a payload made from its number, and prints "saved N" on standard error after
// each save returns. It goes on from the generation the file holds, until it is killed.

#include <cstdio>
#include <string>

#include "platform/base/runtime.h"
#include "platform/files/preferences.h"

namespace {

// A payload that a reader can check against the generation; long enough that a write takes a
// while.
std::string Payload(int generation) {
  std::string payload;
  const std::string unit = "generation " + std::to_string(generation) + " | ";
  while (payload.size() < 96 * 1024)
    payload += unit;
  return payload;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qm_e2e_preferences_writer FILE\n");
    return 2;
  }
  const std::filesystem::path file = argv[1];
  qm::Runtime runtime({file.parent_path()});
  qm::files::Preferences preferences(file);
  for (int generation = preferences.GetInt("generation") + 1;; ++generation) {
    preferences.SetInt("generation", generation);
    preferences.SetString("payload", Payload(generation));
    preferences.SetFloat("half", static_cast<float>(generation) / 2);
    if (!preferences.Save()) return 1;
    std::fprintf(stderr, "saved %d\n", generation);
  }
}
