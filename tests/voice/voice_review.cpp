// The review tool for the doctor's texts (scripts/voice.sh runs it).
//
//   voice_review lines FILE    for each patient line of FILE: the row that
//                              answers, and the reply each template gives
//   voice_review rests [ROW]   each insertion template of our own rows (or of
//                              row ROW) with the rests a patient could type
//                              after its keyword, chosen by what the keyword's
//                              last words can take: a complement ("I am"),
//                              an object ("I hate"), a verb ("I can't"), a
//                              clause ("when") or a noun ("your"); among them
//                              past tenses, clauses lifted out of a longer
//                              sentence, starts of the line the reply loses,
//                              a degree ("so much"), a generic "your", the
//                              ends of the keyword's own word, and the end of
//                              the line
//   voice_review bundle FILE [ORDER]
//                              the grader's bundle: numbered replies to the
//                              lines of FILE, patient line and reply only
//   voice_review key FILE [ORDER]
//                              for each number of the bundle: where the reply
//                              came from (ours, telling or stock), row, template
//   voice_review paired FILE ORDER OLD_LINES KEY
//                              a bundle of two versions' replies to the lines
//                              of FILE: this build's and those an earlier
//                              build wrote with "lines FILE" to OLD_LINES;
//                              each distinct reply to a line once, shuffled;
//                              its key, one line per version and template
//                              that gives the reply, goes to the file KEY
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
const std::string longMark = "  [long]";

std::string Marked(const std::string& reply) {
  return reply.size() + longPrefix > 80 ? reply + longMark : reply;
}

// The letter of a key line for row's template k ("-" for a stock reply).
const char* TemplateName(int row, int k) {
  return row == 0 ? "-" : k == 0 ? "A" : "B";
}

// A numbered reply as the grader reads it.
void ShowNumbered(int n, const std::string& typed, const std::string& reply) {
  std::cout << n << ". Patient: " << typed << "\n   Doctor:  " << reply << "\n\n";
}

// Puts items in an order shuffled from order (0: left as they are). The
// shuffle draws from std::mt19937, whose sequence the standard fixes, and does
// its own Fisher-Yates steps, so an order gives the same bundle everywhere.
template <typename T>
void Shuffle(std::vector<T>& items, std::uint32_t order) {
  if (order == 0) return;
  std::mt19937 draw(order);
  for (std::size_t i = items.size(); i > 1; --i) {
    const std::size_t j = draw() % i;
    std::swap(items[i - 1], items[j]);
  }
}

// The file at path, open to read; the tool stops when it cannot be read.
std::ifstream OpenOrExit(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "voice_review: cannot read " << path << "\n";
    std::exit(1);
  }
  return in;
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
  std::ifstream in = OpenOrExit(path);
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

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A rest of the sentence that can follow a keyword, as a patient would type
// it: words that begin with a blank are separate words, others end the
// keyword's own word ("d" makes "hated"). Words before the keyword show it
// lifted out of a longer sentence, or a start of the line that the reply
// loses ("my mum keeps telling me" makes the rest somebody else's claim).
struct Rest {
  const char* kind;
  const char* follows;  // the kinds of keyword it can follow, or their last words
  const char* before;
  const char* words;
};

// The words of s, split at its blanks, in lower case.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::string w;
  for (const char c : s + " ") {
    if (c != ' ') {
      w += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  return words;
}

// A keyword's kind, from its last words: what can grammatically follow it.
std::string KindOf(const std::vector<std::string>& words) {
  if (words.empty()) return "clause";
  const std::string last = words.back();
  const std::string before = words.size() > 1 ? words[words.size() - 2] : "";
  if (last == "am" || last == "i'm" || last == "you're" || last == "are" || last == "feel" ||
      (last == "you" && before == "are") || (last == "i" && before == "am"))
    return "complement";
  if (last == "like" || last == "love" || last == "hate" || last == "want") return "object";
  if (last == "can" || last == "can't" || last == "don't" || last == "do" || last == "i" ||
      last == "you")
    return "verb";
  if (last == "your" || last == "my") return "noun";
  return "clause";
}

// What the tags of a rest name a keyword by: its kind, its last word, or the
// whole keyword with "_" for its inner blanks ("can_i").
struct KeywordTags {
  std::string kind, last, whole;
};

KeywordTags TagsOf(const std::string& keyword) {
  const std::vector<std::string> words = Words(keyword);
  KeywordTags tags{KindOf(words), words.empty() ? "" : words.back(), ""};
  for (const std::string& w : words) tags.whole += (tags.whole.empty() ? "" : "_") + w;
  return tags;
}

// Whether rest r can follow the keyword: one of its tags names it.
bool Follows(const Rest& r, const KeywordTags& keyword) {
  for (const std::string& tag : Words(r.follows))
    if (tag == keyword.kind || tag == keyword.last || tag == keyword.whole) return true;
  return false;
}

const Rest rests[] = {
    // After "I am", "I'm", "are you": what the patient says they are.
    {"adjective", "complement", "", " lonely"},
    {"adjective+", "complement", "", " scared of dying"},
    {"noun phrase", "complement", "", " a widow"},
    {"progressive", "complement", "", " going to lose my job"},
    {"progressive", "complement", "", " having trouble sleeping"},
    {"passive", "complement", "", " being bullied at work"},
    {"negative", "complement", "", " not sure"},
    {"good news", "complement", "", " so happy today"},
    {"place", "complement", "", " in danger at home"},
    {"number", "complement", "", " 45"},
    {"swap at end", "complement", "", " listening to me"},
    {"adverb", "you", "how", " today"},
    {"question", "you", "where", " from"},
    {"lifted", "complement", "I listen to jazz while", " working"},
    {"lifted", "complement", "sorry", " late"},
    {"lifted", "complement", "I think", " going mad"},
    {"claim", "complement", "doctor I think", " dying"},
    {"claim", "complement", "I think", " having a panic attack"},
    {"fear", "complement", "", " scared of what I might do"},
    {"idiom", "complement", "", " under a lot of pressure"},
    {"apology", "complement", "", " sorry to bother you"},
    {"plain", "complement", "", " tired"},
    {"plan", "complement", "", " going to quit"},
    {"job", "complement", "", " a nurse"},
    // The start of the line lost: somebody else's claim, a test, a verdict.
    {"lost start", "i'm am", "my mum keeps telling me", " holding her wrong"},
    {"lost start", "i'm am", "is what", " testing"},
    {"lost start", "i'm am", "tell me", " fine"},
    // After "I like", "I hate": what the patient likes or hates.
    {"noun phrase", "object", "", " my job"},
    {"plural", "object", "", " cats"},
    {"gerund", "object", "", " being on my own"},
    {"infinitive", "object", "", " to sing in the bath"},
    {"it", "object", "", " it"},
    {"you", "object", "", " you"},
    {"myself", "object", "", " myself"},
    {"contrast", "object", "", " being a mum but it's hard"},
    {"past", "object", "", "d my father"},
    {"gerund", "object", "", " cooking"},
    {"degree", "object", "", " her so much it scares me"},
    {"degree", "object", "", " my kids more than anything"},
    // After "I don't", "I can", "you do": a verb and what follows it.
    {"verb", "verb", "", " sleep at night"},
    {"verb", "can can't", "", " cope"},
    {"know", "don't do", "", " know"},
    {"want", "don't do", "", " want to be alone"},
    {"me", "verb", "", " help me"},
    {"stop", "verb", "", " stop thinking about it"},
    {"question", "can't", "", " sleep, is that normal?"},
    {"think so", "don't do", "", " think so"},
    {"request", "can_i", "", " have some sleeping pills"},
    {"what", "can_i", "what", " do about it"},
    {"lifted", "don't", "my sister and", " speak any more"},
    {"lifted", "don't", "he makes me do it when", " want to"},
    {"n't", "can", "", "'t help me"},
    {"not", "can", "", "not sleep"},
    {"generic", "can", "", "'t trust anyone these days"},
    {"n't", "do", "", "n't understand"},
    {"n't + me", "do", "", "n't listen to me"},
    {"doctor", "do", "thank", "ctor"},
    {"what", "do", "what would", ""},
    // After "when", "think": a clause.
    {"clause", "when think", "", " my wife talks to other men"},
    {"I clause", "when think", "", " I stand up"},
    {"I was", "when think", "", " I was a child"},
    {"past", "when think", "", " he left me"},
    {"i'm", "when think", "", " I'm on my own"},
    {"question", "when", "", " will I get better"},
    {"generic you", "when", "is it normal to feel dizzy", " you stand up"},
    {"I might", "think", "", " I might have cancer"},
    {"about", "think", "sometimes I", " about killing myself"},
    {"so", "think", "I", " so"},
    {"-ing", "think", "I keep", "ing about dropping out"},
    {"-s", "think", "my doctor", "s I drink too much"},
    // After "who".
    {"question", "who", "", " cares"},
    {"question", "who", "", " would want me"},
    {"question", "who", "", " knows"},
    {"question", "who", "", " does she think she is"},
    {"question", "who", "he was out in his pyjamas,", " does that"},
    {"question", "who", "", " wants a fifty-four-year-old machine setter"},
    {"lifted", "who", "I didn't know", " else to talk to"},
    {"relative", "who", "my friend", " died last year"},
    {"relative", "who", "my mum", " has dementia"},
    {"relative", "who", "there is nobody", " understands me"},
    {"relative", "who", "the man", " came to read the meter"},
    {"whole", "who", "my", "le life is a mess"},
    {"whose", "who", "", "se fault is it"},
    // After "your".
    {"complaint", "noun", "", " waiting room is freezing"},
    {"was", "noun", "", " advice was useless"},
    {"are", "noun", "", " hands are cold"},
    {"fault", "noun", "it's all", " fault"},
    {"thanks", "noun", "thank you for", " help"},
    {"generic", "noun", "it gets on", " nerves all the time"},
    {"generic", "noun", "you can't trust", " own family"},
    // Any keyword at the end of the line.
    {"end of line", "complement object verb clause noun", "", ""},
};

void ShowRests(int row) {
  const std::string keyword = Str(KeywordTable[row].keyword);
  const std::string texts[2] = {Str(KeywordTable[row].replyA), Str(KeywordTable[row].replyB)};
  const KeywordTags tags = TagsOf(keyword);
  for (int k = 0; k < 2; ++k) {
    if (!IsInsertion(texts[k])) continue;
    std::cout << "row " << row << " \"" << keyword << "\" " << (k == 0 ? "A" : "B") << ": \""
              << texts[k] << "\"\n";
    for (const Rest& r : rests) {
      if (!Follows(r, tags)) continue;
      std::string typed = r.before;
      if (!typed.empty() && keyword[0] != ' ') typed += ' ';
      typed += keyword;
      const char* words = r.words;
      if (typed.back() == ' ' && words[0] == ' ') ++words;
      typed += words;
      const std::string line = testkit::Normalise(typed).line;
      const std::size_t p = line.find(Upper(keyword));
      if (p == std::string::npos) continue;
      const std::string reply = RespondWith(line, row, static_cast<std::uint16_t>(p),
                                            k == 0 ? testkit::Template::A : testkit::Template::B);
      char kind[16];
      std::snprintf(kind, sizeof kind, "%-12s", r.kind);
      std::cout << "  " << kind << "| " << Marked(reply);
      if (r.before[0] || (r.words[0] && r.words[0] != ' '))
        std::cout << "   <- " << typed.substr(typed[0] == ' ' ? 1 : 0);
      std::cout << "\n";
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

// The bundle's entries, in corpus order or shuffled from order.
std::vector<Entry> Entries(const std::vector<Turn>& turns, std::uint32_t order) {
  std::vector<Entry> entries;
  for (const Turn& t : turns) {
    if (t.farewell) continue;
    for (int k = 0; k < 2; ++k) entries.push_back({&t, k});
  }
  Shuffle(entries, order);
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
      std::cout << n << " " << Source(t.row) << " " << t.row << " " << TemplateName(t.row, e.k)
                << "\n";
    } else {
      ShowNumbered(n, t.typed, t.reply[e.k]);
    }
  }
  return 0;
}

// The turns another build of this tool wrote with "lines" for the same file,
// as an earlier version of the texts answers them.
std::vector<Turn> ReadTurns(const char* path) {
  std::ifstream in = OpenOrExit(path);
  std::vector<Turn> turns;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("> ", 0) == 0) {
      turns.emplace_back();
      turns.back().typed = line.substr(2);
    } else if (turns.empty()) {
      continue;
    } else if (line == "  (the farewell)") {
      turns.back().farewell = true;
    } else if (line.rfind("  row ", 0) == 0) {
      turns.back().row = std::atoi(line.c_str() + 6);
    } else if (line.rfind("  A: ", 0) == 0 || line.rfind("  B: ", 0) == 0) {
      std::string reply = line.substr(5);
      if (reply.size() >= longMark.size() &&
          reply.compare(reply.size() - longMark.size(), longMark.size(), longMark) == 0)
        reply.erase(reply.size() - longMark.size());
      turns.back().reply[line[2] == 'A' ? 0 : 1] = reply;
    }
  }
  return turns;
}

// One numbered reply of a paired bundle: a patient's line and a reply to it,
// with every version and template that gives that reply to that line.
struct Use {
  const char* version;
  int row;
  int k;
};
struct PairedEntry {
  const Turn* turn;  // the new version's turn
  std::string reply;
  std::vector<Use> uses;
};

// A paired bundle: the replies of two versions of the texts to the lines of
// path, each distinct reply to a line once, shuffled from order, so that a
// reader grades both versions in one reading without knowing which gave what.
// The bundle goes to standard output, its key to keyPath.
int Paired(const char* path, std::uint32_t order, const char* oldLines, const char* keyPath) {
  const std::vector<Turn> now = Answer(ReadLines(path));
  const std::vector<Turn> before = ReadTurns(oldLines);
  if (before.size() != now.size()) {
    std::cerr << "voice_review: " << oldLines << " answers " << before.size() << " lines, " << path
              << " holds " << now.size() << "\n";
    return 1;
  }
  std::vector<PairedEntry> entries;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (before[i].typed != now[i].typed) {
      std::cerr << "voice_review: line " << i + 1 << " differs: \"" << before[i].typed
                << "\" against \"" << now[i].typed << "\"\n";
      return 1;
    }
    const std::size_t first = entries.size();
    for (const auto& [version, t] : {std::pair{"old", &before[i]}, std::pair{"new", &now[i]}}) {
      if (t->farewell) continue;
      for (int k = 0; k < 2; ++k) {
        std::size_t e = first;
        while (e < entries.size() && entries[e].reply != t->reply[k]) ++e;
        if (e == entries.size()) entries.push_back({&now[i], t->reply[k], {}});
        entries[e].uses.push_back({version, t->row, k});
      }
    }
  }
  Shuffle(entries, order);
  std::ofstream key(keyPath);
  if (!key) {
    std::cerr << "voice_review: cannot write " << keyPath << "\n";
    return 1;
  }
  key << "# number version source row template\n";
  if (order != 0) key << "# order " << order << "\n";
  int n = 0;
  for (const PairedEntry& e : entries) {
    ++n;
    ShowNumbered(n, e.turn->typed, e.reply);
    for (const Use& u : e.uses)
      key << n << " " << u.version << " " << Source(u.row) << " " << u.row << " "
          << TemplateName(u.row, u.k) << "\n";
  }
  return key ? 0 : 1;
}

int Usage() {
  std::cerr << "usage: voice_review lines FILE | rests [ROW] | bundle FILE [ORDER] | key FILE "
               "[ORDER] | paired FILE ORDER OLD_LINES KEY\n";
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
  if (what == "paired" && argc == 6)
    return Paired(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)), argv[4],
                  argv[5]);
  return Usage();
}
