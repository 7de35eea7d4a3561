// Runs the program on the in-memory device for the browser tests, which
// compare the page with it: the bytes on standard input are typed as a
// terminal sends them, the seed is the first argument. Prints one JSON object:
// the screen's 25 rows (each cell's glyph, as the page draws it), the cursor,
// the plain transcript with the halt report, and the accounts of the doctor's
// choices, as the page's "Behind the reply" gets them.
//
//   vorna_memscreen SEED < keys
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "app/run.h"
#include "console/core/console.h"
#include "console/core/cp437.h"
#include "testing/memdevice.h"

namespace {

// s as a JSON string: quotes, backslashes and control codes escaped; the
// rest (UTF-8) as it is.
std::string Json(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorna_memscreen SEED < keys\n");
    return 2;
  }
  const std::string keys{std::istreambuf_iterator<char>(std::cin), {}};
  testkit::MemoryDevice device;
  device.Type(keys);
  app::RunOptions options;
  options.fixedSeed = true;
  options.seed = static_cast<std::uint16_t>(std::atoi(argv[1]));
  options.seedGivenBy = "#seed=";
  options.explain = true;
  app::RunProgram(device, "", options);

  const console::Screen& s = console::TheScreen();
  std::string out = "{\"rows\": [";
  for (int r = 0; r < console::screenRows; ++r) {
    std::string row;
    for (int c = 0; c < console::screenCols; ++c) {
      unsigned char utf8[4];
      row.append(reinterpret_cast<const char*>(utf8),
                 console::EncodeUtf8(console::Cp437Glyph(s.cells[r][c]), utf8));
    }
    out += (r > 0 ? ", " : "") + Json(row);
  }
  out += "], \"row\": " + std::to_string(s.row) + ", \"col\": " + std::to_string(s.col);
  out += ", \"transcript\": " + Json(device.TranscriptText());
  out += ", \"accounts\": " + Json(device.Accounts()) + "}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}
