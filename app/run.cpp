#include "app/run.h"

#include "app/explain.h"
#include "console/core/console.h"
#include "conversation/consultation.h"
#include "conversation/observer.h"
#include "conversation/tables.h"

namespace app {

int RunProgram(console::Device& device, const char* commandLine, const RunOptions& options) {
  // The 8 KiB an account is written in: in static storage, whose pages only
  // an account touches, rather than below every frame of the consultation.
  static Account account;
  Explainer explainer(device, options, account);
  // Attached for this run alone, whichever way it ends.
  struct Attachment {
    explicit Attachment(conversation::Observer* o) { conversation::observer = o; }
    ~Attachment() { conversation::observer = nullptr; }
  } attachment(options.explain ? &explainer : nullptr);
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
