// The account of how the doctor chose what he said, in plain English, for
// those who asked for it (--explain, the page's "Behind the reply"): written
// from what the conversation recorded (conversation/observer.h) and handed to
// the device (Device::Explain), which keeps it where it was asked for. Nothing
// here decides anything; it only says what was decided.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/run.h"
#include "console/core/device.h"
#include "conversation/observer.h"

namespace app {

// One account: UTF-8 text, every line ended by a line break. A line longer
// than width columns goes on in lines of its own, indented by indent, broken
// at a blank outside a quoted text (a quoted text longer than a line is left
// whole). What would pass capacity (no account comes near it) is left out
// from the line it begins in.
struct Account {
  static constexpr std::size_t capacity = 8192;
  static constexpr std::size_t width = 72;
  static constexpr std::size_t indent = 12;  // the labels' column: "  Template: "
  char text[capacity];
  std::size_t size = 0;
  bool full = false;  // something was left out
  // While writing: where the line began, the last blank it may break at
  // (none: npos), and whether a quoted text is being written.
  std::size_t lineStart = 0;
  std::size_t columns = 0;  // of the line so far
  std::size_t breakAt = static_cast<std::size_t>(-1);
  bool whole = false;
};

// The start: how long the title screen waited for its key, the seed that
// gave, and the fixed seed that replaced it when options.fixedSeed. Followed
// by a blank line.
void WriteStartAccount(Account& a, long polls, std::uint16_t seed, const RunOptions& options);

// Turn number turn, from its record: the line as read, the keyword and where
// (or the stock reply), the template and its form, the rest before and after
// the swap walk with each swap, the name prefix, the seed before and after,
// and the reply as the pieces it was written in. Reads the tables and
// patientName as they stand. Followed by a blank line.
void WriteTurnAccount(Account& a, int turn, const conversation::TurnRecord& record);

// The observer RunProgram attaches when options.explain: each account is
// written as it is complete and handed to the device. Allocates nothing.
class Explainer : public conversation::Observer {
 public:
  // account is where each account is written: kept off the stack by the
  // caller, so that a consultation without accounts uses no more memory.
  Explainer(console::Device& device, const RunOptions& options, Account& account)
      : device_(device), options_(options), account_(account) {}

  void TitleTaken(long polls, std::uint16_t seed) override;
  void TurnDone(const conversation::TurnRecord& record) override;

 private:
  console::Device& device_;
  const RunOptions& options_;
  int turns_ = 0;
  Account& account_;
};

}  // namespace app
