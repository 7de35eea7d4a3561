// vorna in the browser: one consultation on the page's device. The page
// (web/page.js) starts a fresh instance of the program for each consultation.
#include <emscripten.h>

#include "app/run.h"
#include "console/web/webdevice.h"

// The seed the page's address asks for (#seed=N), or -1 for none.
EM_JS(int, PageSeed, (), { return Module.vorna.Seed(); });
// Tells the page the consultation is over and how (2 after the farewell, 1
// after the interrupt).
EM_JS(void, PageEnded, (int status), { Module.vorna.Ended(status); });

int main() {
  app::RunOptions options;
  const int seed = PageSeed();
  if (seed >= 0) {
    options.fixedSeed = true;
    options.seed = static_cast<std::uint16_t>(seed);
    options.seedGivenBy = "#seed=";  // in the page's address
  }
  // For the page's "Behind the reply", open or not: opened late, it still
  // shows every turn.
  options.explain = true;
  const int status = app::RunProgram(console::OpenWebDevice(), "", options);
  PageEnded(status);
  return 0;
}
