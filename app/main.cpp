// vorna: a consultation with Dr Vorna at the text console.
#include "app/run.h"
#include "console/posixdevice.h"

int main(int argc, char** argv) {
  // Only the first 128 codes can be typed ahead; the rest is never looked at.
  char commandLine[1024];
  app::JoinArguments(argc, argv, commandLine, sizeof commandLine);
  console::Device& device = console::OpenPosixDevice(console::DetectOptions());
  return app::RunProgram(device, commandLine);
}
