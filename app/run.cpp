#include "app/run.h"

#include "console/console.h"
#include "conversation/consultation.h"
#include "conversation/tables.h"

namespace app {

void JoinArguments(int argc, const char* const* argv, char* out, std::size_t capacity) {
  std::size_t n = 0;
  for (int i = 1; i < argc; ++i) {
    if (i > 1 && n > 0 && n + 1 < capacity) out[n++] = ' ';
    for (const char* p = argv[i]; *p != '\0' && n + 1 < capacity; ++p)
      if (n > 0 || *p != ' ') out[n++] = *p;
  }
  out[n] = '\0';
}

int RunProgram(console::Device& device, const char* commandLine, const RunOptions& options) {
  try {
    console::StartConsole(device, commandLine);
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
