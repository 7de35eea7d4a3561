// How a fuzz target reports a broken property: a message, then abort(), which
// libFuzzer records with the input that did it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

[[noreturn]] inline void Fail(const char* target, const char* what) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

// Fails with problem unless it is empty (the checks of testing/output_check.h).
inline void FailOn(const char* target, const std::string& problem) {
  if (!problem.empty()) Fail(target, problem.c_str());
}

}  // namespace fuzzing
