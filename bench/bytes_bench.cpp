// Terminal output: the bytes the terminal device writes for a typed character,
// a reply line, a line break at the bottom row and a whole scripted
// consultation, next to the characters that appear. Deterministic, so it
// prints its figures once, one "name value" pair a line, for scripts/bench.sh.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/core/console.h"
#include "testing/terminal_bytes.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : (n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// A full screen of text with the cursor at the start of the bottom row, drawn;
// then one line break (or k) and the update that follows.
std::size_t ScrollBytes(int k, bool& redrawn) {
  testkit::MemoryDevice device;
  console::StartConsole(device, "");
  for (int r = 0; r < console::screenRows - 1; ++r) {
    console::PutText("The quick brown fox jumps over the lazy dog, line after line.");
    console::PutLineBreak();
  }
  console::PutText("The last row, where the cursor stands at the end");
  console::TermView view;
  console::StartView(view, 25, 80, false);
  static console::OutBuf out;
  out.size = 0;
  console::ShowView(console::TheScreen(), view, out);
  for (int i = 0; i < k; ++i) console::PutLineBreak();
  out.size = 0;
  console::ShowView(console::TheScreen(), view, out);
  redrawn = std::memchr(out.bytes, 'q', out.size) != nullptr ||
            std::memchr(out.bytes, 'J', out.size) != nullptr;
  return out.size;
}

}  // namespace

int main() {
  const testkit::Summary s = testkit::Summarise(testkit::CountConsultation());
  std::vector<double> typed(s.typedBytes.begin(), s.typedBytes.end());
  double typedSum = 0;
  for (const double b : typed) typedSum += b;
  std::vector<double> overhead;
  for (const testkit::Summary::Reply& r : s.replies)
    overhead.push_back(static_cast<double>(r.bytes) - static_cast<double>(r.length));
  std::printf("typed_chars %zu\n", typed.size());
  std::printf("typed_avg %.3f\n", typedSum / static_cast<double>(typed.size()));
  std::printf("typed_max %.0f\n", *std::max_element(typed.begin(), typed.end()));
  std::printf("reply_lines %zu\n", overhead.size());
  std::printf("reply_overhead_median %.1f\n", Median(overhead));
  std::printf("reply_overhead_max %.0f\n", *std::max_element(overhead.begin(), overhead.end()));
  bool redrawn1 = false, redrawn3 = false;
  std::printf("scroll_1_bytes %zu\n", ScrollBytes(1, redrawn1));
  std::printf("scroll_3_bytes %zu\n", ScrollBytes(3, redrawn3));
  std::printf("scroll_redraws %d\n", (redrawn1 || redrawn3) ? 1 : 0);
  std::printf("consultation_bytes %zu\n", s.totalBytes);
  std::printf("consultation_chars %ld\n", s.shownChars);
  std::printf("consultation_ratio %.3f\n",
              static_cast<double>(s.totalBytes) / static_cast<double>(s.shownChars));
  return 0;
}
