// The engine's speed: whole turns (line editor, normalisation, keyword scan,
// reply composition, all written into the in-memory screen) over the corpus of
// typed lines, the keyword scan alone, and the straightforward scan it replaced.
// Every benchmark also reports the heap allocations made while it ran.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "console/console.h"
#include "console/device.h"
#include "conversation/consultation.h"
#include "conversation/input.h"
#include "conversation/replies.h"
#include "conversation/tables.h"
#include "textutil/strutil.h"
#include "textutil/text80.h"

namespace {

using textutil::Text80;

std::vector<std::string> LoadCorpus() {
  std::vector<std::string> lines;
  std::ifstream in(VORNA_CORPUS);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  if (lines.empty()) {
    std::fprintf(stderr, "no corpus at %s\n", VORNA_CORPUS);
    std::exit(1);
  }
  return lines;
}

// Keys for the line editor: the corpus lines, each followed by Enter, over
// and over. Notes are dropped: the screen itself is the output.
class CorpusDevice : public console::Device {
 public:
  explicit CorpusDevice(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      for (const char c : line) keys_.push_back(static_cast<unsigned char>(c));
      keys_.push_back('\r');
    }
  }
  int ReadKey(int) override {
    const int key = keys_[next_];
    if (++next_ == keys_.size()) next_ = 0;
    return key;
  }
  void Note(console::Op, unsigned char, int, int) override {}
  void Close(const char*) override {}

 private:
  std::vector<int> keys_;
  std::size_t next_ = 0;
};

const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> lines = LoadCorpus();
  return lines;
}

// The corpus as the keyword scan sees it, normalised by the program itself.
const std::vector<Text80>& NormalisedCorpus() {
  static const std::vector<Text80> lines = [] {
    CorpusDevice device(Corpus());
    console::StartConsole(device, "");
    conversation::LoadTables();
    std::vector<Text80> out;
    for (std::size_t i = 0; i < Corpus().size(); ++i) {
      conversation::ReadInput();
      out.push_back(conversation::inputLine);
    }
    return out;
  }();
  return lines;
}

// The scan as first written: every row's keyword copied and upper-cased, then
// searched for over the whole line.
conversation::KeywordHit StraightforwardScan(const Text80& line) {
  for (int i = 1; i <= conversation::keywordRows; ++i) {
    Text80 key = conversation::KeywordTable[i].keyword;
    textutil::UpperCase(key);
    const std::uint16_t p = textutil::FindText(key, line);
    if (p < textutil::NotFound) return {i, p};
  }
  return {0, 0};
}

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(HeapAllocations() - before),
                                                benchmark::Counter::kAvgIterations);
}

// One turn of the conversation loop, as Converse runs it.
void BM_Turn(benchmark::State& state) {
  CorpusDevice device(Corpus());
  console::StartConsole(device, "");
  conversation::LoadTables();
  conversation::patientName = "Ann";
  conversation::seed = 1234;
  const long before = HeapAllocations();
  for (auto _ : state) {
    conversation::ReadInput();
    conversation::Answer();
  }
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Turn);

// The reply alone (name prefix, scan, composition) to lines already normalised.
void BM_Reply(benchmark::State& state) {
  const std::vector<Text80>& lines = NormalisedCorpus();
  CorpusDevice device(Corpus());
  console::StartConsole(device, "");
  conversation::patientName = "Ann";
  conversation::seed = 1234;
  std::size_t i = 0;
  const long before = HeapAllocations();
  for (auto _ : state) {
    conversation::inputLine = lines[i];
    if (++i == lines.size()) i = 0;
    conversation::Answer();
  }
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Reply);

template <conversation::KeywordHit (*scan)(const Text80&)>
void BM_ScanOnly(benchmark::State& state) {
  const std::vector<Text80>& lines = NormalisedCorpus();
  std::size_t i = 0;
  const long before = HeapAllocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(scan(lines[i]));
    if (++i == lines.size()) i = 0;
  }
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScanOnly<conversation::ScanKeywords>)->Name("BM_Scan");
BENCHMARK(BM_ScanOnly<StraightforwardScan>)->Name("BM_StraightforwardScan");

}  // namespace

BENCHMARK_MAIN();
