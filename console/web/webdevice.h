// The browser's device: keys from the page's events, the screen drawn into the
// page as text. Built with Emscripten only (with ASYNCIFY, so that a wait for a
// key returns to the browser until the page wakes it); the page's side of the
// device is web/page.js, which this file's imports call as Module.vorna.
#pragma once

#include "console/core/device.h"

namespace console {

// The page's device; one per program instance (the page starts a fresh
// instance for each consultation).
Device& OpenWebDevice();

}  // namespace console
