// vorna_output_check terminal|plain utf8|ascii < bytes
// The output checks of testing/output_check.h for the tests of the real
// program: exit status 0 when the bytes may reach that output, else 1 with
// what is wrong on standard output.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "testing/output_check.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "terminal") != 0 && std::strcmp(argv[1], "plain") != 0) ||
      (std::strcmp(argv[2], "utf8") != 0 && std::strcmp(argv[2], "ascii") != 0)) {
    std::fprintf(stderr, "usage: %s terminal|plain utf8|ascii < bytes\n", argv[0]);
    return 2;
  }
  const std::string bytes((std::istreambuf_iterator<char>(std::cin)),
                          std::istreambuf_iterator<char>());
  const bool utf8 = std::strcmp(argv[2], "utf8") == 0;
  const std::string problem = std::strcmp(argv[1], "terminal") == 0
                                  ? testkit::TerminalProblem(bytes, utf8)
                                  : testkit::TranscriptProblem(bytes, utf8);
  if (problem.empty()) return 0;
  std::printf("%s\n", problem.c_str());
  return 1;
}
