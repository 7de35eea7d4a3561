// The unit tests' fixture: the console started on a fresh in-memory device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "testing/memdevice.h"
#include "testing/support.h"

namespace testkit {

// The console started on a fresh in-memory device with an empty command line.
class ConsoleFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start(""); }

  // Starts the console afresh on a new device (with the end key: see
  // MemoryDevice::SetEndKey).
  void Start(const char* commandLine, bool interactive = true, bool endKey = false) {
    device = std::make_unique<MemoryDevice>();
    device->SetInteractive(interactive);
    device->SetEndKey(endKey);
    console::StartConsole(*device, commandLine);
  }

  // Each key typed as a person types it (see MemoryDevice::AddKey).
  void AddKeys(const std::vector<int>& keys) {
    for (const int k : keys) device->AddKey(k);
  }

  static const console::Screen& Screen() { return console::TheScreen(); }
  static std::string Row(int row) { return RowText(console::TheScreen(), row); }

  std::unique_ptr<MemoryDevice> device;
};

}  // namespace testkit
