/*
 * Prepares the process's descriptors at start-up and picks its device. Gaps among descriptors 0 to
 * 2 are filled before other files are opened, then input, output, TERM and locale are turned into
 * PosixOptions. Those options decide which terminals are taken and which device is built.
 */
#include "console/posix/posixdevice.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/posix/posixterm.h"
#include "console/posix/terminaldevice.h"
#include "console/posix/transcriptdevice.h"

namespace console {

void KeepStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

int OpenSaveFile(const char* path, SaveRefusal& refusal) {
  refusal = SaveRefusal::none;
  // O_NONBLOCK: a FIFO with no reader fails at once (ENXIO) instead of
  // waiting for one, before the title screen and any idle timeout. The
  // description is the program's own, and its writes wait in poll().
  const int fd =
      open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  struct stat st {};
  if (fd < 0) {
    const int error = errno;
    // ENXIO has other causes than a FIFO without a reader, so the file type is checked too; stat
    // may overwrite errno, hence the saved copy.
    if (error == ENXIO && stat(path, &st) == 0 && S_ISFIFO(st.st_mode))
      refusal = SaveRefusal::noReader;
    errno = error;
    return -1;
  }
  // Asks about the file actually opened, whatever the path names by now. Mode 0640 leaves 040
  // under the mask and is refused; 0600 leaves 0.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (st.st_uid != geteuid())
      refusal = SaveRefusal::notYours;
    else if ((st.st_mode & 077) != 0)
      refusal = SaveRefusal::openToOthers;
  }
  if (refusal == SaveRefusal::none) return fd;
  close(fd);
  return -1;
}

PosixOptions DetectOptions() {
  PosixOptions o;
  o.rawInput = isatty(o.inputFd) == 1;
  struct stat in {};
  if (fstat(o.inputFd, &in) == 0) {
    o.interactive = !S_ISREG(in.st_mode) && !S_ISFIFO(in.st_mode);
    if (S_ISSOCK(in.st_mode)) o.telnet = TelnetUse::answer;
  }
  const char* term = std::getenv("TERM");
  o.drawScreen =
      isatty(o.outputFd) == 1 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
  o.unixKeys = o.drawScreen && o.rawInput;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    o.utf8 = codeset != nullptr &&
             (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  // Back to "C" only after the comparison, since setlocale may overwrite the string codeset points
  // to.
  std::setlocale(LC_CTYPE, "C");
  return o;
}

Device& OpenPosixDevice(const PosixOptions& options) {
  // Handlers come first, so that a signal arriving once the modes have changed can still give the
  // terminal back.
  InstallSignalHandlers();
  TakeTerminals(options.rawInput ? options.inputFd : -1,
                options.drawScreen ? options.outputFd : -1);
  if (options.drawScreen) {
    static TerminalDevice terminal(options);
    return terminal;
  }
  static TranscriptDevice transcript(options);
  return transcript;
}

}  // namespace console
