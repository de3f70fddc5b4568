#pragma once

// Starts a program as a child process that ends with this one, however this one ends: a SIGKILL
// included, which runs no destructor. The child asks the kernel for SIGKILL when its parent goes
// and ends at once when the parent went before it asked. The kernel ties that signal to the
// thread that started the child: start it from a thread that lives as long as the child should
// (the main thread). The child starts with no signal blocked and SIGTERM and SIGINT at their
// defaults, whatever the caller blocks, so that it ends on SIGTERM.

#include <sys/types.h>

#include <string>
#include <vector>

namespace qm::sandbox {

struct TiedChildStreams {
  // Descriptors that become the child's standard input, output and error; -1 keeps this
  // process's own.
  int input = -1;
  int output = -1;
  int error = -1;
};

// The child's pid, or -1 with `why` set when it could not be started (the program did not run
// included).
pid_t StartTiedChild(const std::string& program, const std::vector<std::string>& arguments,
                     TiedChildStreams streams, std::string& why);

}  // namespace qm::sandbox
