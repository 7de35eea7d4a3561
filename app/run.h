// The program from start-up to halt, on whatever device it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/core/device.h"

namespace app {

struct RunOptions {
  // The title screen still waits for its key, but the seed is this one rather
  // than the time waited (for demonstrations and tests).
  bool fixedSeed = false;
  std::uint16_t seed = 0;
  // What asked for it, as the account of the start names it before the seed.
  const char* seedGivenBy = "--seed ";
  // An account of every decision (the title's seed, each turn's reply) is
  // handed to the device's Explain (see app/explain.h).
  bool explain = false;
  // With no key for this long (negative: never) the consultation ends as the
  // interrupt does.
  long idleTimeoutMs = -1;
};

// Runs the title screen, the greeting and the conversation until a halt, and
// returns the exit status (2 after the farewell, 1 after an interrupt).
int RunProgram(console::Device& device, const char* commandLine, const RunOptions& options = {});

}  // namespace app
