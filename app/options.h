// The command line: options first, then the words that are typed ahead.
//
// Leading words that begin with "--" are options and "--" ends them; every
// word after them is type-ahead (no first name begins with "--").
#pragma once

#include <cstddef>

namespace app {

struct Options {
  bool help = false;
  bool version = false;
  const char* saveFile = nullptr;     // --save FILE: append the transcript to FILE
  const char* explainFile = nullptr;  // --explain FILE: append the accounts of each reply to FILE
  long idleTimeoutMs = -1;            // --idle-timeout SECONDS: end after so long with no key
  long seed = -1;                     // --seed N: the seed instead of the title's timing (0..65535)
  bool interactive = false;           // --interactive: keys from a pipe are a person's, timed
  bool telnet = false;                // --telnet: offer a telnet client character at a time
  int firstWord = 1;                  // argv index of the first type-ahead word
};

// The most seconds --idle-timeout takes: a day.
inline constexpr long maxIdleSeconds = 86400;

// The largest seed --seed takes: the seed is 16 bits.
inline constexpr long maxSeed = 65535;

// Reads the options from argv. Returns nullptr, or (for an unknown option or
// a bad value) the one line that says what is wrong, written into error.
const char* ParseOptions(int argc, const char* const* argv, Options& options, char* error,
                         std::size_t errorCapacity);

// Joins the words argv[from] on with single blanks into out, leading blanks
// left out, cut to fit capacity (which includes the closing NUL). A word with
// blanks inside keeps them: "Ann Smith" as one word or as two is the same.
void JoinArguments(int argc, const char* const* argv, int from, char* out, std::size_t capacity);

// What --help prints.
extern const char usage[];

}  // namespace app
