// The engine's speed: whole turns (line editor, normalisation, keyword scan,
// reply composition, all written into the in-memory screen) over the corpus of
// typed lines, with and without the account of each turn (--explain), the
// keyword scan alone, and the straightforward scan it replaced. Every
// benchmark also reports the heap allocations made while it ran.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/explain.h"
#include "app/run.h"
#include "console/core/console.h"
#include "console/core/device.h"
#include "conversation/consultation.h"
#include "conversation/input.h"
#include "conversation/observer.h"
#include "conversation/replies.h"
#include "conversation/tables.h"
#include "testing/alloc_counter.h"
#include "testing/reference_scan.h"
#include "textutil/text/strutil.h"
#include "textutil/text/text80.h"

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
// and over, as much as a read takes. Nothing is drawn: the screen itself is
// the output.
class CorpusDevice : public console::Device {
 public:
  explicit CorpusDevice(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) bytes_ += line + "\r";
  }
  long Now() override { return 0; }
  console::ReadResult Read(unsigned char* bytes, int capacity, long) override {
    const std::size_t n = std::min(static_cast<std::size_t>(capacity), bytes_.size() - next_);
    std::memcpy(bytes, bytes_.data() + next_, n);
    next_ = (next_ + n) % bytes_.size();
    return {console::Input::bytes, static_cast<int>(n), 0};
  }
  void Show(const console::Screen&) override {}
  bool Close(const console::Screen&, const char*) override { return true; }

 private:
  std::string bytes_;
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

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(HeapAllocations() - before),
                                                benchmark::Counter::kAvgIterations);
}

// Turns of the conversation loop, as Converse runs them; explained: with each
// one's account written (as --explain writes it) and handed to the device,
// which drops it.
void Turns(benchmark::State& state, bool explained) {
  CorpusDevice device(Corpus());
  console::StartConsole(device, "");
  conversation::LoadTables();
  conversation::patientName = "Ann";
  conversation::seed = 1234;
  const app::RunOptions options;
  static app::Account account;
  app::Explainer explainer(device, options, account);
  conversation::observer = explained ? &explainer : nullptr;
  const long before = HeapAllocations();
  for (auto _ : state) {
    conversation::ReadInput();
    conversation::Answer();
  }
  conversation::observer = nullptr;
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations());
}

void BM_Turn(benchmark::State& state) {
  Turns(state, false);
}
BENCHMARK(BM_Turn);

void BM_TurnExplained(benchmark::State& state) {
  Turns(state, true);
}
BENCHMARK(BM_TurnExplained);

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
// The scan as first written: every row's keyword upper-cased, then searched
// for over the whole line.
BENCHMARK(BM_ScanOnly<testkit::ReferenceScan>)->Name("BM_StraightforwardScan");

}  // namespace

BENCHMARK_MAIN();
