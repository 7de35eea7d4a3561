// No heap allocation per turn: once the consultation has started, a thousand
// turns (line editor, normalisation, scan, reply, the terminal's updates and
// the plain transcript) allocate nothing. Every operator new of the test
// program is counted; the device here allocates nothing itself.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/run.h"
#include "bench/alloc_counter.h"
#include "console/console.h"
#include "console/outbuf.h"
#include "console/render.h"
#include "console/transcript.h"

namespace {

constexpr int turns = 1000;

// Keys from a fixed script; draws the screen at every wait as the terminal
// does and feeds every operation to the plain transcript, into fixed buffers.
// At each Enter, and when the keys run out, it notes how many allocations
// there have been so far.
class FixedDevice : public console::Device {
 public:
  FixedDevice() {
    console::StartView(view_, console::screenRows, console::screenCols, true);
    console::StartTranscript(transcript_, true);
  }

  void AddKeys(const std::string& keys) {
    for (const char c : keys) keys_.push_back(static_cast<unsigned char>(c));
    allocationsAtEnter.reserve(keys_.size());
  }

  int ReadKey(int) override {
    out_.size = 0;
    console::Render(console::TheScreen(), view_, out_);
    if (next_ == keys_.size()) {
      allocationsAtEnter.push_back(HeapAllocations());
      return console::keyEnd;
    }
    const int key = keys_[next_++];
    if (key == '\r') allocationsAtEnter.push_back(HeapAllocations());
    return key;
  }
  void Note(console::Op op, unsigned char c, int row, int col) override {
    console::TranscriptNote(transcript_, op, c, row, col, text_);
    text_.size = 0;
  }
  void Close(const char*) override {}

  std::vector<long> allocationsAtEnter;

 private:
  std::vector<int> keys_;
  std::size_t next_ = 0;
  console::TermView view_;
  console::Transcript transcript_;
  console::OutBuf out_;
  console::OutBuf text_;
};

TEST(Allocations, NoneInAThousandTurns) {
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
  EXPECT_EQ(app::RunProgram(*device, ""), 1);  // the keys ran out
  const std::vector<long>& at = device->allocationsAtEnter;
  ASSERT_EQ(at.size(), static_cast<std::size_t>(turns) + 2);  // the name, the turns, the end
  // From the name's Enter on, nothing is allocated.
  EXPECT_EQ(at.back() - at.front(), 0) << "allocations in " << turns << " turns";
}

// The counter sees what it must: a check that the test can fail.
TEST(Allocations, CounterSeesAnAllocation) {
  const long before = HeapAllocations();
  auto p = std::make_unique<std::string>(100, 'x');
  EXPECT_GT(HeapAllocations(), before);
}

}  // namespace
