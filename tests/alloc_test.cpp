// No heap allocation per turn: once the consultation has started, a thousand
// turns (line editor, normalisation, scan, reply, the terminal's updates and
// the plain transcript, and the account of each turn when asked for) allocate
// nothing. Every operator new of the test
// program is counted; the device here allocates nothing itself.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/run.h"
#include "console/core/console.h"
#include "console/core/outbuf.h"
#include "console/core/render.h"
#include "console/core/transcript.h"
#include "testing/alloc_counter.h"

namespace {

constexpr int turns = 1000;

// Keys from a fixed script, typed one at a time, so that the screen is drawn
// before every key through the terminal view, as the terminal device draws
// it; every operation is fed to the plain transcript, into fixed buffers. At each Enter, and when
// the keys run out, it notes how many allocations there have been so far.
class FixedDevice : public console::Device {
 public:
  FixedDevice() {
    console::StartView(view_, console::screenRows, console::screenCols, true);
    console::StartTranscript(transcript_, true);
  }

  void AddKeys(const std::string& keys) {
    keys_ = keys;
    allocationsAtEnter.reserve(keys_.size() + 1);
  }

  long Now() override { return 0; }
  console::ReadResult Read(unsigned char* bytes, int, long deadline) override {
    if (deadline == 0) return {console::Input::timeout};  // a key comes only to a wait
    if (next_ == keys_.size()) {
      allocationsAtEnter.push_back(HeapAllocations());
      return {console::Input::ended};
    }
    bytes[0] = static_cast<unsigned char>(keys_[next_++]);
    if (bytes[0] == '\r') allocationsAtEnter.push_back(HeapAllocations());
    return {console::Input::bytes, 1, 0};
  }
  void Note(console::Op op, unsigned char c, const console::Screen& s) override {
    console::TranscriptNote(transcript_, op, c, s.row, s.col, text_);
    text_.size = 0;
  }
  void Show(const console::Screen& s) override {
    out_.size = 0;
    console::ShowView(s, view_, out_);
  }
  bool Close(const console::Screen&, const char*) override { return true; }

  std::vector<long> allocationsAtEnter;

 private:
  std::string keys_;
  std::size_t next_ = 0;
  console::TermView view_;
  console::Transcript transcript_;
  console::OutBuf out_;
  console::OutBuf text_;
};

// From the name's Enter on, the allocations in a thousand turns.
long AllocationsInAThousandTurns(const app::RunOptions& options) {
  // Lines of every kind: keyword replies early and late in the table, swaps,
  // stock replies, a correction, a line longer than 80 characters.
  const char* const lines[] = {
      "I feel tired all the time",
      "do you think i am mad",
      "the weather is nice",
      "I can't sleep at nigjt\b\bht",
      "because I said so",
      "marriage is hard",
      "I drink beer every night",
      "the dastrel is back",
      "I feel that you are not really listening to a single word that I am saying to you",
      "hello",
  };
  std::string keys = "xAnn\r";
  for (int i = 0; i < turns; ++i) keys += std::string(lines[i % 10]) + "\r";
  auto device = std::make_unique<FixedDevice>();
  device->AddKeys(keys);
  EXPECT_EQ(app::RunProgram(*device, "", options), 1);  // the keys ran out
  const std::vector<long>& at = device->allocationsAtEnter;
  EXPECT_EQ(at.size(), static_cast<std::size_t>(turns) + 2);  // the name, the turns, the end
  return at.back() - at.front();
}

TEST(Allocations, NoneInAThousandTurns) {
  EXPECT_EQ(AllocationsInAThousandTurns({}), 0) << "allocations in " << turns << " turns";
}

// With the account of every turn written (--explain, the page's panel) too.
TEST(Allocations, NoneInAThousandTurnsExplained) {
  app::RunOptions options;
  options.explain = true;
  EXPECT_EQ(AllocationsInAThousandTurns(options), 0) << "allocations in " << turns << " turns";
}

// The counter sees what it must: a check that the test can fail.
TEST(Allocations, CounterSeesAnAllocation) {
  const long before = HeapAllocations();
  auto p = std::make_unique<std::string>(100, 'x');
  EXPECT_GT(HeapAllocations(), before);
}

}  // namespace
