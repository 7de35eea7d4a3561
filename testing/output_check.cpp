/*
 * Checks written bytes against what may appear in them and describes the first fault, or returns
 * an empty string. TerminalProblem allows known escape sequences and four control bytes among the
 * glyphs, while TranscriptProblem allows only newlines and also limits the line width. Both share
 * an index that GlyphProblem moves on only past a good glyph.
 */
#include "testing/output_check.h"

#include <vector>

#include "console/core/cp437.h"
#include "console/core/screen.h"
#include "console/core/termseq.h"

namespace testkit {
namespace {

std::string At(const char* what, std::size_t i) {
  return std::string(what) + " at byte " + std::to_string(i);
}

// The length of the sequence pattern describes at bytes[i], or 0.
std::size_t Match(const char* pattern, std::string_view bytes, std::size_t i) {
  const std::size_t start = i;
  for (const char* p = pattern; *p != '\0'; ++p) {
    // A # stands for one or more digits: ESC[#m matches ESC[31m with length 5, but not ESC[m.
    if (*p == '#') {
      const std::size_t digits = i;
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
      if (i == digits) return 0;
    } else {
      if (i >= bytes.size() || bytes[i] != *p) return 0;
      ++i;
    }
  }
  return i - start;
}

// Advances i past the glyph at bytes[i], or says what is wrong.
std::string GlyphProblem(std::string_view bytes, std::size_t& i, bool utf8) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  if (b >= 0x20 && b < 0x7F) {
    ++i;
    return {};
  }
  if (!utf8) return At("a control byte, or a byte above 0x7E without UTF-8,", i);
  std::uint32_t cp = 0;
  const int length = Utf8At(bytes, i, cp);
  if (length == 0) return At("a control byte or broken UTF-8", i);
  if (!ShowableGlyph(cp)) return At("a character that is no code page 437 glyph", i);
  i += static_cast<std::size_t>(length);
  return {};
}

}  // namespace

// Returns the number of bytes the character takes, or 0 if it is broken; cp is set only on
// success. The caller must make sure that i is inside text.
int Utf8At(std::string_view text, std::size_t i, std::uint32_t& cp) {
  console::Utf8Reader r;
  if (!console::Utf8Begin(r, static_cast<unsigned char>(text[i]))) return 0;
  for (std::size_t k = i + 1; k < text.size(); ++k) {
    switch (console::Utf8Next(r, static_cast<unsigned char>(text[k]))) {
      case console::Utf8Step::more:
        continue;
      case console::Utf8Step::done:
        cp = r.codePoint;
        return static_cast<int>(k - i + 1);
      case console::Utf8Step::invalid:
      case console::Utf8Step::broken:
        return 0;
    }
  }
  return 0;  // cut short by the end of the text
}

bool ShowableGlyph(std::uint32_t cp) {
  static const std::vector<bool> glyphs = [] {
    std::vector<bool> g(0x10000, false);
    for (int code = 0; code < 256; ++code)
      g[console::Cp437Glyph(static_cast<unsigned char>(code))] = true;
    return g;
  }();
  // The range test must come before the lookup: it keeps cp inside the table, and it turns down
  // control codes whatever the table holds.
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp >= glyphs.size()) return false;
  return glyphs[cp];
}

std::string TerminalProblem(std::string_view bytes, bool utf8) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      std::size_t length = 0;
      // The first pattern that fits wins. If none does, the last Match leaves length at 0.
      for (const console::TermSequence& s : console::termSequences)
        if ((length = Match(s.pattern, bytes, i)) > 0) break;
      if (length == 0) return At("a sequence the program never sends", i);
      i += length;
    } else if (b == '\r' || b == '\n' || b == '\b' || b == '\a') {
      ++i;
    } else if (std::string problem = GlyphProblem(bytes, i, utf8); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

std::string TranscriptProblem(std::string_view bytes, bool utf8) {
  int glyphs = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\n') {
      glyphs = 0;
      ++i;
      continue;
    }
    // Glyphs are counted, not bytes, so a three-byte character takes one column. A line of exactly
    // screenCols glyphs passes and the next glyph is reported.
    if (++glyphs > console::screenCols) return At("a line longer than the screen", i);
    if (std::string problem = GlyphProblem(bytes, i, utf8); !problem.empty()) return problem;
  }
  return {};
}

}  // namespace testkit
