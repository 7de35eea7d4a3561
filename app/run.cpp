#include "app/run.h"

#include "console/core/console.h"
#include "conversation/consultation.h"
#include "conversation/tables.h"

namespace app {

int RunProgram(console::Device& device, const char* commandLine, const RunOptions& options) {
  try {
    console::StartConsole(device, commandLine, options.idleTimeoutMs);
    conversation::ShowTitle();
    if (options.fixedSeed) conversation::seed = options.seed;
    conversation::LoadTables();
    conversation::Greet();
    conversation::Converse();
  } catch (const console::Halted& halted) {
    return halted.status;
  }
}

}  // namespace app
