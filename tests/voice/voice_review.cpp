// The review tool for the doctor's texts (scripts/voice.sh runs it).
//
//   voice_review lines FILE    for each patient line of FILE: the row that
//                              answers, and the reply each template gives
//   voice_review rests [ROW]   each insertion template of our own rows (or of
//                              row ROW) with a fixed set of rests after its
//                              keyword: a noun phrase, an infinitive, "it",
//                              "me", a gerund, a negative, a plan, an
//                              adjective, the end of the line, and the ends
//                              of the keyword's own word ("d", "n't", "not")
//   voice_review bundle FILE [ORDER]
//                              the grader's bundle: numbered replies to the
//                              lines of FILE, patient line and reply only
//   voice_review key FILE [ORDER]
//                              for each number of the bundle: where the reply
//                              came from (ours, telling or stock), row, template
//
// With ORDER (a number other than 0), the bundle and its key number the same
// replies in an order shuffled from that number, so that a grader cannot line
// up a new bundle with an earlier one; the same ORDER gives the same order.
//
// Lines of FILE that are empty or begin with "#" are skipped. Replies are
// shown without the name prefix; a reply that would pass 80 columns after a
// prefix of a nine-letter name is marked "[long]".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "testing/support.h"

namespace {

using conversation::keywordRows;
using conversation::KeywordTable;
using testkit::Str;

// The rows whose texts are fixed by the program's definition; the others are
// ours to write.
constexpr int tellingRows[] = {1, 2, 4, 5, 7, 8, 15, 16, 17, 28, 33, 35, 48, 55, 56, 68, 80, 81};

bool IsTelling(int row) {
  for (const int r : tellingRows)
    if (r == row) return true;
  return false;
}

bool IsInsertion(const std::string& t) {
  return t.size() < 2 || t.compare(t.size() - 2, 2, "$ ") != 0;
}

const char* Source(int row) {
  return row == 0 ? "stock" : IsTelling(row) ? "telling" : "ours";
}

// "Sebastian, " is eleven characters; the console has 80 columns.
constexpr std::size_t longPrefix = 11;

std::string Marked(const std::string& reply) {
  return reply.size() + longPrefix > 80 ? reply + "  [long]" : reply;
}

// The lowest seed whose stock-reply draw gives stock reply k, so that a
// bundle shows the stock replies in turn rather than the same two.
std::uint16_t SeedForStock(int k) {
  for (std::uint32_t s = 0; s < 65536; ++s) {
    std::uint16_t probe = static_cast<std::uint16_t>(s);
    if (textutil::RandomBelow(conversation::stockReplyCount, probe) == k)
      return static_cast<std::uint16_t>(s);
  }
  return 0;
}

// The reply row i's template t writes when its keyword stands at position p
// of the normalised line.
std::string RespondWith(const std::string& normalised, int i, std::uint16_t p,
                        testkit::Template t) {
  testkit::RecordingDevice device;
  testkit::StartOn(device);
  conversation::inputLine = textutil::Text80(normalised.c_str());
  conversation::seed = testkit::SeedFor(t);
  conversation::Respond(i, p);
  std::string r = device.written;
  if (!r.empty() && r.back() == '\n') r.pop_back();
  return r;
}

struct Turn {
  std::string typed;
  bool farewell = false;
  int row = 0;
  std::string reply[2];  // as replyA and replyB answer it (stock: two stock replies)
};

std::vector<std::string> ReadLines(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "voice_review: cannot read " << path << "\n";
    std::exit(1);
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    lines.push_back(line);
  }
  return lines;
}

std::vector<Turn> Answer(const std::vector<std::string>& lines) {
  std::vector<Turn> turns;
  int stockSeen = 0;
  for (const std::string& typed : lines) {
    Turn t;
    t.typed = typed;
    const testkit::Normalised n = testkit::Normalise(typed);
    t.farewell = n.farewell;
    if (!t.farewell) {
      t.row = conversation::ScanKeywords(textutil::Text80(n.line.c_str())).row;
      if (t.row == 0) {
        for (std::string& r : t.reply)
          r = testkit::ReplyToNormalised(n.line, SeedForStock(stockSeen++ % 15));
      } else {
        t.reply[0] = testkit::ReplyToNormalised(n.line, testkit::SeedFor(testkit::Template::A));
        t.reply[1] = testkit::ReplyToNormalised(n.line, testkit::SeedFor(testkit::Template::B));
      }
    }
    turns.push_back(t);
  }
  return turns;
}

int Lines(const char* path) {
  for (const Turn& t : Answer(ReadLines(path))) {
    std::cout << "> " << t.typed << "\n";
    if (t.farewell) {
      std::cout << "  (the farewell)\n\n";
      continue;
    }
    if (t.row == 0) {
      std::cout << "  stock\n";
    } else {
      std::cout << "  row " << t.row << " \"" << Str(KeywordTable[t.row].keyword) << "\""
                << (IsTelling(t.row) ? " (telling)" : "") << "\n";
    }
    std::cout << "  A: " << Marked(t.reply[0]) << "\n  B: " << Marked(t.reply[1]) << "\n\n";
  }
  return 0;
}

struct Rest {
  const char* kind;
  const char* words;  // typed after the keyword
  bool glued;         // no blank between the keyword and the words
};

const Rest rests[] = {
    {"noun phrase", "my job", false},
    {"infinitive", "to be left alone", false},
    {"it", "it", false},
    {"me", "me", false},
    {"gerund", "going out alone", false},
    {"negative", "not happy", false},
    {"plan", "I will leave him", false},
    {"adjective", "tired", false},
    {"end of line", "", false},
    {"past suffix", "d my father", true},
    {"n't suffix", "n't sure", true},
    {"not suffix", "not sleep", true},
};

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void ShowRests(int row) {
  const std::string keyword = Str(KeywordTable[row].keyword);
  const std::string texts[2] = {Str(KeywordTable[row].replyA), Str(KeywordTable[row].replyB)};
  for (int k = 0; k < 2; ++k) {
    if (!IsInsertion(texts[k])) continue;
    std::cout << "row " << row << " \"" << keyword << "\" " << (k == 0 ? "A" : "B") << ": \""
              << texts[k] << "\"\n";
    for (const Rest& r : rests) {
      std::string typed = keyword;
      if (!r.glued && !typed.empty() && typed.back() != ' ' && r.words[0]) typed += ' ';
      typed += r.words;
      const std::string line = testkit::Normalise(typed).line;
      const std::size_t p = line.find(Upper(keyword));
      if (p == std::string::npos) continue;
      const std::string reply = RespondWith(line, row, static_cast<std::uint16_t>(p),
                                            k == 0 ? testkit::Template::A : testkit::Template::B);
      char kind[16];
      std::snprintf(kind, sizeof kind, "%-12s", r.kind);
      std::cout << "  " << kind << "| " << Marked(reply) << "\n";
    }
    std::cout << "\n";
  }
}

int Rests(int only) {
  conversation::LoadTables();
  for (int i = 1; i <= keywordRows; ++i)
    if ((only == 0 && !IsTelling(i)) || i == only) ShowRests(i);
  return 0;
}

// One numbered reply of a bundle: the turn it answers and which of its two
// replies.
struct Entry {
  const Turn* turn;
  int k;
};

// The bundle's entries, in corpus order or shuffled from order. The shuffle
// draws from std::mt19937, whose sequence the standard fixes, and does its
// own Fisher-Yates steps, so an order gives the same bundle everywhere.
std::vector<Entry> Entries(const std::vector<Turn>& turns, std::uint32_t order) {
  std::vector<Entry> entries;
  for (const Turn& t : turns) {
    if (t.farewell) continue;
    for (int k = 0; k < 2; ++k) entries.push_back({&t, k});
  }
  if (order != 0) {
    std::mt19937 draw(order);
    for (std::size_t i = entries.size(); i > 1; --i) {
      const std::size_t j = draw() % i;
      std::swap(entries[i - 1], entries[j]);
    }
  }
  return entries;
}

int Bundle(const char* path, bool key, std::uint32_t order) {
  const std::vector<Turn> turns = Answer(ReadLines(path));
  int n = 0;
  if (key) {
    std::cout << "# number source row template\n";
    if (order != 0) std::cout << "# order " << order << "\n";
  }
  for (const Entry& e : Entries(turns, order)) {
    const Turn& t = *e.turn;
    ++n;
    if (key) {
      std::cout << n << " " << Source(t.row) << " " << t.row << " "
                << (t.row == 0 ? "-"
                    : e.k == 0 ? "A"
                               : "B")
                << "\n";
    } else {
      std::cout << n << ". Patient: " << t.typed << "\n   Doctor:  " << t.reply[e.k] << "\n\n";
    }
  }
  return 0;
}

int Usage() {
  std::cerr << "usage: voice_review lines FILE | rests [ROW] | bundle FILE [ORDER] | key FILE "
               "[ORDER]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string what = argv[1];
  if (what == "lines" && argc == 3) return Lines(argv[2]);
  if (what == "rests" && argc <= 3) return Rests(argc == 3 ? std::atoi(argv[2]) : 0);
  if ((what == "bundle" || what == "key") && (argc == 3 || argc == 4)) {
    const std::uint32_t order =
        argc == 4 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 0;
    return Bundle(argv[2], what == "key", order);
  }
  return Usage();
}
