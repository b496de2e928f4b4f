#pragma once

#include "tools/winhop/options.h"

namespace winhop::cli {

// What winhop does without a desktop: --help, --version, --check-config and
// --autostart. The exit status.
int runStandalone(const Options& options);

}  // namespace winhop::cli
