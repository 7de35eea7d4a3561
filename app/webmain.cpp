// vorna in the browser: one consultation on the page's device. The page
// (web/page.js) starts a fresh instance of the program for each consultation.
#include <emscripten.h>

#include "app/run.h"
#include "console/webdevice.h"

// Tells the page the consultation is over and how (2 after the farewell, 1
// after the interrupt).
EM_JS(void, PageEnded, (int status), { Module.vorna.Ended(status); });

int main() {
  const int status = app::RunProgram(console::OpenWebDevice(), "");
  PageEnded(status);
  return 0;
}
