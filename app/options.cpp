/*
 * Reads the leading "--" words of the command line into Options, then joins the remaining words
 * into the text that is typed ahead. Parsing stops at the first bad option and returns its
 * message; on success it leaves in firstWord the index where joining is to start, so it must run
 * before JoinArguments. File names are kept as pointers into argv, which therefore has to outlive
 * the options.
 */
#include "app/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

// The limits 65535 and 86400 are written out here and in the error messages as well as in maxSeed
// and maxIdleSeconds, so a change to one has to be made in all.
const char usage[] =
    "Usage: vorna [OPTION]... [NAME [WORDS]...]\n"
    "A consultation with Dr Vorna. NAME answers the doctor's first question and\n"
    "any WORDS after it are your first line, as if typed ahead.\n"
    "\n"
    "  --save FILE             append the consultation, as plain text, to FILE\n"
    "                          (yours alone: created so; one others may open is\n"
    "                          refused)\n"
    "  --explain FILE          append to FILE, for every reply, how the doctor\n"
    "                          chose it (yours alone, as --save's FILE)\n"
    "  --seed N                start from seed N (0 to 65535) instead of the time\n"
    "                          waited on the title screen: the same lines then get\n"
    "                          the same replies every time\n"
    "  --idle-timeout SECONDS  end the consultation after SECONDS with no key, or\n"
    "                          with output nobody takes\n"
    "  --interactive           take keys from a pipe as a person's: timed, as at\n"
    "                          a terminal (for sshd's sessions without one)\n"
    "  --telnet                on a network connection, offer a telnet client\n"
    "                          character at a time, echoed by vorna\n"
    "  --help                  show this help and end\n"
    "  --version               show the version and end\n"
    "  --                      end of options: every word after it is typed ahead\n"
    "\n"
    "A line that begins with \"bye\" ends the consultation (status 2); Ctrl-C, the\n"
    "end of the input or a stop signal end it with a warning (status 1).\n"
    "When the output is not a terminal, or TERM is \"dumb\", vorna writes a plain\n"
    "transcript instead of drawing the screen. See vorna(6).\n";

namespace {

// Matches the whole word, so "--seed=5" is not "--seed" and ends up as an unknown option.
bool Is(const char* word, const char* name) {
  return std::strcmp(word, name) == 0;
}

// format must hold exactly one %s, for word. A message too long for capacity is cut, and the
// result is the caller's own buffer.
const char* Error(char* error, std::size_t capacity, const char* format, const char* word) {
  std::snprintf(error, capacity, format, word);
  return error;
}

// A whole number from low to high written in decimal digits alone, or -1.
long WholeNumber(const char* value, long low, long high) {
  // strtol would accept leading blanks and a sign; asking for a digit first refuses " 5", "+5",
  // "-5" and the empty word.
  if (*value < '0' || *value > '9') return -1;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long n = std::strtol(value, &end, 10);
  // "12x" stops at the x and is refused, while "007" passes as 7. Returning -1 for failure works
  // because both callers have a low of 0 or more.
  if (*end != '\0' || errno == ERANGE || n < low || n > high) return -1;
  return n;
}

}  // namespace

const char* ParseOptions(int argc, const char* const* argv, Options& o, char* error,
                         std::size_t capacity) {
  int i = 1;
  // A word such as "-x" or "Ann" ends the options and is itself typed ahead.
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const char* word = argv[i];
    if (Is(word, "--")) {
      // break skips the loop's own step, so "--" has to be passed over here or it would be typed
      // ahead.
      ++i;
      break;
    }
    if (Is(word, "--help")) {
      o.help = true;
    } else if (Is(word, "--version")) {
      o.version = true;
    } else if (Is(word, "--interactive")) {
      o.interactive = true;
    } else if (Is(word, "--telnet")) {
      o.telnet = true;
    } else if (Is(word, "--save") || Is(word, "--explain") || Is(word, "--idle-timeout") ||
               Is(word, "--seed")) {
      if (i + 1 >= argc) return Error(error, capacity, "vorna: %s needs a value", word);
      // The next word is the value whatever it looks like: "--save --help" names a file "--help".
      // When an option is repeated, the last value stands.
      const char* value = argv[++i];
      if (Is(word, "--save") || Is(word, "--explain")) {
        if (*value == '\0') return Error(error, capacity, "vorna: %s needs a file name", word);
        (Is(word, "--save") ? o.saveFile : o.explainFile) = value;
      } else if (Is(word, "--seed")) {
        o.seed = WholeNumber(value, 0, maxSeed);
        if (o.seed < 0)
          return Error(error, capacity,
                       "vorna: --seed takes a whole number from 0 to 65535, not '%s'", value);
      } else {
        const long seconds = WholeNumber(value, 1, maxIdleSeconds);
        if (seconds < 0)
          return Error(error, capacity,
                       "vorna: --idle-timeout takes whole seconds from 1 to 86400, not '%s'",
                       value);
        // At most 86400000 milliseconds, which fits even a 32-bit long.
        o.idleTimeoutMs = seconds * 1000;
      }
    } else {
      return Error(error, capacity, "vorna: unknown option '%s' (vorna --help lists them)", word);
    }
  }
  o.firstWord = i;
  return nullptr;
}

void JoinArguments(int argc, const char* const* argv, int from, char* out, std::size_t capacity) {
  std::size_t n = 0;
  for (int i = from; i < argc; ++i) {
    // The test on n keeps empty or blank first words from leaving a blank in front. Later empty
    // words still add theirs: "Ann", "" and "Smith" give two blanks between the names.
    if (i > from && n > 0 && n + 1 < capacity) out[n++] = ' ';
    for (const char* p = argv[i]; *p != '\0' && n + 1 < capacity; ++p)
      if (n > 0 || *p != ' ') out[n++] = *p;
  }
  // Both tests above stop at capacity - 1, so this byte is free as long as capacity is at least 1:
  // with 8, "Ann Smith" becomes "Ann Smi".
  out[n] = '\0';
}

}  // namespace app
