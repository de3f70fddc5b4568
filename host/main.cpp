// quillmarsh-host: the simulated phone on the desk. See host_options.h for the command line.

#include <cstdio>
#include <exception>

#include "host/host_app.h"
#include "host/host_options.h"
#include "host/leak_suppressions.inc"
#include "platform/base/log_line.h"

int main(int argc, char** argv) {
  qm::host::HostOptions options;
  try {
    options = qm::host::ParseHostOptions(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillmarsh-host: %s\n", qm::OneLogLine(error.what()).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(options.helpText.c_str(), stdout);
    return 0;
  }
  return qm::host::RunHost(options);
}
