// vorna: a consultation with Dr Vorna at the text console.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/options.h"
#include "app/run.h"
#include "console/posix/posixdevice.h"

namespace {

// What sysexits.h calls a usage error: a bad option, or a file that will not open.
constexpr int usageError = 64;

// Says why a file to append to (--save's or --explain's) will not do.
void SaveProblem(const char* path, console::SaveRefusal refusal) {
  using enum console::SaveRefusal;
  switch (refusal) {
    case notYours:
      std::fprintf(stderr, "vorna: will not save to %s: it belongs to another user\n", path);
      break;
    case openToOthers:
      std::fprintf(stderr,
                   "vorna: will not save to %s: other users can open it (chmod 600 %s makes it "
                   "yours alone)\n",
                   path, path);
      break;
    case noReader:
      std::fprintf(stderr, "vorna: will not save to %s: it is a pipe that nothing reads from\n",
                   path);
      break;
    case none:
      std::fprintf(stderr, "vorna: cannot open %s: %s\n", path, std::strerror(errno));
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  console::KeepStandardDescriptors();
  app::Options options;
  char error[256];
  if (const char* problem = app::ParseOptions(argc, argv, options, error, sizeof error)) {
    std::fprintf(stderr, "%s\n", problem);
    return usageError;
  }
  if (options.help || options.version) {
    if (options.help)
      std::fputs(app::usage, stdout);
    else
      std::printf("vorna %s\n", VORNA_VERSION);
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    // vorna --help > /dev/full: said, like any other output that cannot be written.
    std::fprintf(stderr, "vorna: cannot write the %s: %s\n", options.help ? "help" : "version",
                 std::strerror(errno));
    return 1;
  }

  console::PosixOptions device = console::DetectOptions();
  if (options.interactive) device.interactive = true;
  if (options.telnet && device.telnet == console::TelnetUse::answer)
    device.telnet = console::TelnetUse::offer;
  device.idleTimeoutMs = options.idleTimeoutMs;
  // The saved consultation and the accounts (which hold what was typed too)
  // are opened alike, and refused alike.
  for (auto [file, fd] : {std::pair{options.saveFile, &device.saveFd},
                          std::pair{options.explainFile, &device.explainFd}}) {
    if (file == nullptr) continue;
    console::SaveRefusal refusal;
    *fd = console::OpenSaveFile(file, refusal);
    if (*fd < 0) {
      SaveProblem(file, refusal);
      return usageError;
    }
  }
  // Only the first 128 codes can be typed ahead; the rest is never looked at.
  char commandLine[1024];
  app::JoinArguments(argc, argv, options.firstWord, commandLine, sizeof commandLine);
  app::RunOptions run;
  run.idleTimeoutMs = options.idleTimeoutMs;
  run.explain = options.explainFile != nullptr;
  if (options.seed >= 0) {
    run.fixedSeed = true;
    run.seed = static_cast<std::uint16_t>(options.seed);
  }
  return app::RunProgram(console::OpenPosixDevice(device), commandLine, run);
}
