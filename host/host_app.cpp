#include "host/host_app.h"

namespace qm::host {

int RunHost(const HostOptions&) {
  return 0;
}

}  // namespace qm::host
