/*
 * Turns recorded decisions into labelled, wrapped English text in a caller's fixed buffer, then
 * hands that buffer to the device. An account is begun, filled line by line and finished; within a
 * line the label comes first, pieces are appended, and ending the line resets its layout state.
 * Wrapping happens while bytes arrive, so the line start, column count, last free blank and
 * quoting flag in Account must be right before each append. A turn tells how the line was read,
 * then either the farewell or the name draw and a keyword or stock reply. The tables and
 * patientName are read at writing time, so they must still be what the turn used.
 */
#include "app/explain.h"

#include <cassert>
#include <cstring>

#include "console/core/cp437.h"
#include "conversation/consultation.h"
#include "conversation/replies.h"
#include "conversation/tables.h"
#include "textutil/text/strutil.h"
#include "textutil/text/text80.h"

namespace app {
namespace {

using conversation::TurnRecord;
using textutil::Length;
using textutil::Text80;

// --- Writing into an account ---

constexpr std::size_t noBreak = static_cast<std::size_t>(-1);

// Room for n more bytes, keeping two for the line breaks that end the line
// and the account. When there is none, the account is cut back to its last
// whole line and nothing more is added.
bool Room(Account& a, std::size_t n) {
  constexpr std::size_t reserved = 2;
  // With capacity 8192, a one-byte append is allowed up to size 8189 and leaves 8190; EndLine and
  // Finish can then take the last two bytes unchecked by Room. Once full is set it stays set until
  // Begin, so later short pieces cannot slip in after a cut.
  if (!a.full && a.size + reserved + n <= Account::capacity) return true;
  a.full = true;
  while (a.size > 0 && a.text[a.size - 1] != '\n') --a.size;
  return false;
}

// The columns of text[from, to): UTF-8 continuation bytes take none.
std::size_t Columns(const Account& a, std::size_t from, std::size_t to) {
  std::size_t n = 0;
  for (std::size_t i = from; i < to; ++i)
    if ((static_cast<unsigned char>(a.text[i]) & 0xC0) != 0x80) ++n;
  return n;
}

// A line grown past the width is broken at its last free blank: that blank
// becomes a line break, and the rest is indented to the labels' column.
void Wrap(Account& a) {
  // Room comes last because it cuts the account when it fails, which must not happen unless a
  // break is really due. The body clears breakAt, so one call breaks a line at most once, and an
  // overlong quoted text with no free blank before it is left alone.
  while (a.breakAt != noBreak && a.columns > Account::width && Room(a, Account::indent)) {
    char* rest = a.text + a.breakAt + 1;
    // The ranges overlap, hence memmove. With size 80 and breakAt 70, the 9 bytes from 71 move to
    // 83, blanks fill 71 to 82, and the size becomes 92.
    std::memmove(rest + Account::indent, rest, a.size - (a.breakAt + 1));
    std::memset(rest, ' ', Account::indent);
    a.text[a.breakAt] = '\n';
    a.size += Account::indent;
    a.lineStart = a.breakAt + 1;
    a.breakAt = noBreak;
    // Recounted from the new line start, indent included, since the bytes moved down may hold
    // glyphs of several bytes: the 21 bytes of that example are 21 columns only if all are ASCII.
    a.columns = Columns(a, a.lineStart, a.size);
  }
}

// Appends s. A blank in it may end a line, unless it is part of a quoted
// text or a label (a.whole).
void Add(Account& a, const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n && Room(a, 1); ++i) {
    // Blanks within the first 12 bytes after the line start are no break points: breaking there
    // would leave a line with nothing but its label or indent. The index is taken before the
    // append, so it is that of the blank itself.
    if (s[i] == ' ' && !a.whole && a.size > a.lineStart + Account::indent) a.breakAt = a.size;
    a.text[a.size++] = s[i];
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++a.columns;
    // Inside a quoted text the check is put off until CloseQuote, so columns may pass the width
    // for a while.
    if (!a.whole) Wrap(a);
  }
}

void Add(Account& a, const char* s) {
  Add(a, s, std::strlen(s));
}

// Characters of the program's texts: ASCII as itself, a PC character (in a
// name) as its glyph in UTF-8.
void AddChars(Account& a, const unsigned char* chars, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (chars[i] >= 0x20 && chars[i] < 0x7F) {
      Add(a, reinterpret_cast<const char*>(chars + i), 1);
    } else {
      // Three bytes hold the UTF-8 form of any code up to U+FFFF. Whatever its length, the glyph
      // counts as one column, because Add skips continuation bytes in its count.
      unsigned char utf8[3];
      const std::size_t k = console::EncodeUtf8(console::Cp437Glyph(chars[i]), utf8);
      Add(a, reinterpret_cast<const char*>(utf8), k);
    }
  }
}

// A quoted text, never broken: opened, its characters added, closed.
void OpenQuote(Account& a) {
  // Set before the opening mark is added, so that the mark and the text after it move to the next
  // line together.
  a.whole = true;
  Add(a, "\"");
}

void CloseQuote(Account& a) {
  Add(a, "\"");
  a.whole = false;
  // The wrap put off during the quote is done here, after the closing mark is counted. If the line
  // is too long, the break falls at the last free blank before the quote, which carries the whole
  // quote down.
  Wrap(a);
}

void AddQuoted(Account& a, const unsigned char* chars, std::size_t n) {
  OpenQuote(a);
  AddChars(a, chars, n);
  CloseQuote(a);
}

void AddQuoted(Account& a, const char* s) {
  AddQuoted(a, reinterpret_cast<const unsigned char*>(s), std::strlen(s));
}

void AddQuoted(Account& a, const Text80& t) {
  AddQuoted(a, t.chars, Length(t));
}

void AddQuotedChar(Account& a, unsigned char c) {
  AddQuoted(a, &c, 1);
}

void AddNumber(Account& a, long n) {
  char digits[24];
  int k = 0;
  const bool negative = n < 0;
  // Negating in unsigned arithmetic gives the right magnitude even for the lowest long, whose
  // positive value a long cannot hold.
  unsigned long u = negative ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  // Digits come out lowest first and are then added in reverse: 305 is stored as 5, 0, 3. Testing
  // after the first digit makes zero come out as "0".
  do digits[k++] = static_cast<char>('0' + u % 10);
  while ((u /= 10) > 0);
  if (negative) Add(a, "-");
  while (k > 0) Add(a, &digits[--k], 1);
}

// The start of a line of the account: its label in a column of its own.
void Line(Account& a, const char* label) {
  a.whole = true;
  Add(a, "  ");
  Add(a, label);
  // Pads up to column 12: "Seed:" with its two leading blanks takes 7, so 5 more follow. The whole
  // flag keeps the padding from being taken as a place to break.
  for (std::size_t n = 2 + std::strlen(label); n < Account::indent; ++n) Add(a, " ");
  a.whole = false;
}

void EndLine(Account& a) {
  // A full account already ends at a whole line, so another break here would leave a blank line in
  // its middle.
  if (!a.full) a.text[a.size++] = '\n';  // Add kept room for it
  a.lineStart = a.size;
  a.breakAt = noBreak;
  a.columns = 0;
}

// The blank line that ends an account.
void Finish(Account& a) {
  // Tests capacity and not full, so that an account that was cut short still gets its closing
  // blank line.
  if (a.size < Account::capacity) a.text[a.size++] = '\n';
}

// The same Account is used again for each turn. The old text stays in the buffer, but size says
// how much of it counts.
void Begin(Account& a) {
  a.size = 0;
  a.full = false;
  a.lineStart = 0;
  a.columns = 0;
  a.breakAt = noBreak;
  a.whole = false;
}

// " seed 12 drew 3 (from 0 to 4)": a draw of RandomBelow(n).
void AddDraw(Account& a, std::uint16_t seed, std::uint16_t drawn, int n) {
  Add(a, "seed ");
  AddNumber(a, seed);
  Add(a, " drew ");
  AddNumber(a, drawn);
  if (n == 2) {
    Add(a, " (0 or 1)");
  } else {
    Add(a, " (from 0 to ");
    AddNumber(a, n - 1);
    Add(a, ")");
  }
}

// The name prefix as written: the name and ", ".
void AddNamePrefix(Account& a) {
  const Text80& name = conversation::patientName;
  // Name and comma share one quote, so "Ann, " with its closing blank is never split over two
  // lines.
  OpenQuote(a);
  AddChars(a, name.chars, Length(name));
  Add(a, ", ");
  CloseQuote(a);
}

// The start of the reply's line: the name prefix in front when the draw put
// it there.
void ReplyLine(Account& a, const TurnRecord& r) {
  Line(a, "Reply:");
  if (r.nameDraw == 0) {
    AddNamePrefix(a);
    Add(a, " + ");
  }
}

// --- The parts of a turn ---

void ReadAs(Account& a, const TurnRecord& r) {
  Line(a, "Read as:");
  const Text80& shown = r.farewell ? r.cleaned : r.line;
  AddQuoted(a, shown);
  Add(a, ": in capitals");
  // Zero or a blank here means there is no visible change to tell of, so the phrase is left out.
  if (r.blanked != 0 && r.blanked != ' ') {
    Add(a, ", its last character, ");
    AddQuotedChar(a, r.blanked);
    Add(a, ", made a blank");
  }
  if (r.because) Add(a, ", the \"BECAUSE\" it began with dropped");
  if (!r.farewell) {
    const std::uint16_t n = Length(r.cleaned);
    // Taking the capacity as 80: 78 characters leave room for both blanks, 79 for the front one
    // alone, and with 80 the front blank pushes out the character at index 79.
    if (n + 2 <= textutil::textCapacity) {
      Add(a, ", a blank added at each end");
    } else if (n + 1 == textutil::textCapacity) {
      Add(a, ", a blank added in front and none at the end (80 characters at most)");
    } else {
      Add(a, ", a blank added in front, which pushes its last character, ");
      AddQuotedChar(a, r.cleaned[textutil::textCapacity - 1]);
      Add(a, ", out (80 characters at most)");
    }
  }
  EndLine(a);
}

void Farewell(Account& a, const TurnRecord& r) {
  Line(a, "Farewell:");
  const Text80 first = textutil::LeftPart(r.cleaned, 3);
  Add(a, "its first three characters, ");
  AddQuoted(a, first);
  Add(a, ", match \"BYE\"");
  bool blank = false;
  // The note on blanks is added just when one of these characters is a blank, as in "B E"; a plain
  // "BYE" goes without it.
  for (std::uint16_t i = 0; i < Length(first); ++i) blank = blank || first[i] == ' ';
  if (blank) Add(a, " (a blank matches any letter)");
  Add(a, ": the doctor says goodbye and the consultation ends");
  EndLine(a);
  Line(a, "Seed:");
  AddNumber(a, r.seedBefore);
  Add(a, ", no draw made");
  EndLine(a);
}

void Name(Account& a, const TurnRecord& r) {
  Line(a, "Name:");
  AddDraw(a, r.nameSeed, r.nameDraw, 5);
  Add(a, r.nameDraw == 0 ? ": 0, so " : ": not 0, so no ");
  AddNamePrefix(a);
  Add(a, r.nameDraw == 0 ? " goes in front" : " in front");
  EndLine(a);
}

// The swap walk's output: tail with each swap's replacement written in place
// of its word, up to where the walk stopped.
void AddWritten(Account& a, const TurnRecord& r) {
  // from is the first position of tail not yet accounted for. A swap at 4 of a three-character
  // word copies 0 to 3, writes the replacement and goes on from 7, whatever the replacement's
  // length.
  std::uint16_t from = 0;
  OpenQuote(a);
  for (int k = 0; k < r.swapCount; ++k) {
    const conversation::SwapRow& swap = conversation::SwapTable[r.swaps[k].row];
    // Were a swap to lie before from, the difference cast to an unsigned size below would become a
    // huge count.
    assert(r.swaps[k].at >= from);  // the walk goes left to right
    AddChars(a, r.tail.chars + from, static_cast<std::size_t>(r.swaps[k].at - from));
    AddChars(a, swap.to.chars, Length(swap.to));
    from = static_cast<std::uint16_t>(r.swaps[k].at + Length(swap.from));
  }
  // A swap can reach as far as the walk's end or beyond it; the test keeps the difference from
  // going negative before its cast.
  if (r.walkEnd > from)
    AddChars(a, r.tail.chars + from, static_cast<std::size_t>(r.walkEnd - from));
  CloseQuote(a);
}

void Walk(Account& a, const TurnRecord& r) {
  Line(a, "Rest:");
  if (r.rest == 0) {
    Add(a, "nothing follows the keyword, so nothing goes in");
    EndLine(a);
    return;
  }
  AddQuoted(a, r.tail);
  Add(a, ": what follows the keyword, in small letters");
  if (r.capitalI < textutil::NotFound) {
    Add(a, " but for its first \"i\" standing alone, at ");
    AddNumber(a, r.capitalI);
    Add(a, ", which is \"I\" again");
  }
  EndLine(a);

  if (r.swapCount == 0) {
    Line(a, "Swaps:");
    Add(a, "none: the swap walk met no word of the swap table");
    EndLine(a);
  }
  for (int k = 0; k < r.swapCount; ++k) {
    Line(a, "Swap:");
    const conversation::SwapRow& swap = conversation::SwapTable[r.swaps[k].row];
    Add(a, "at ");
    AddNumber(a, r.swaps[k].at);
    Add(a, ", ");
    AddQuoted(a, swap.from);
    Add(a, " became ");
    AddQuoted(a, swap.to);
    Add(a, " (swap row ");
    AddNumber(a, r.swaps[k].row);
    Add(a, "); the walk goes on at ");
    // Positions count in the tail before any swap, so the length of the replaced word is added,
    // not that of its replacement.
    AddNumber(a, r.swaps[k].at + Length(swap.from));
    EndLine(a);
  }

  Line(a, "Written:");
  AddWritten(a, r);
  if (r.walkEnd < Length(r.tail)) {
    Add(a, ": the walk copies no further than the last character but one, so the last, ");
    AddQuotedChar(a, r.tail[r.walkEnd]);
    Add(a, ", is left out");
  }
  EndLine(a);
}

// Needs a row other than 0, which WriteTurnAccount sees to: row 0 stands for no keyword found.
void Keyword(Account& a, const TurnRecord& r) {
  const conversation::KeywordRow& row = conversation::KeywordTable[r.row];
  Line(a, "Keyword:");
  Add(a, "row ");
  AddNumber(a, r.row);
  Add(a, ", ");
  AddQuoted(a, row.keyword);
  Add(a, ", at position ");
  AddNumber(a, r.position);
  Add(a, ": the first row whose keyword, in capitals, is in the line");
  EndLine(a);

  const Text80& chosen = r.replyDraw == 0 ? row.replyA : row.replyB;
  // The steps below index l - 2 and l - 1 and take a head of l - 2 characters whose first is read,
  // so a template needs at least three.
  const std::uint16_t l = Length(chosen);
  Line(a, "Template:");
  AddDraw(a, r.replySeed, r.replyDraw, 2);
  Add(a, ": row ");
  AddNumber(a, r.row);
  Add(a, r.replyDraw == 0 ? "'s first, " : "'s second, ");
  AddQuoted(a, chosen);
  if (r.fixed) {
    Add(a, ", a fixed reply: said as it stands, without its closing ");
    AddQuoted(a, "$ ");
  } else {
    Add(a, ", which takes the rest of the line: its last character, ");
    AddQuotedChar(a, chosen[l - 1]);
    Add(a, ", ends the reply, and the one before it, ");
    AddQuotedChar(a, chosen[l - 2]);
    Add(a, ", is dropped");
  }
  EndLine(a);
  if (!r.fixed) Walk(a, r);

  ReplyLine(a, r);
  // Both kinds of reply lose two characters here: a fixed one its "$ ", the other its dropped
  // character and its ending, which is added back after the rest. Of 20 characters, the head keeps
  // 18.
  Text80 head = textutil::LeftPart(chosen, static_cast<std::uint16_t>(l - 2));
  head[0] = textutil::UpperLetter(head[0]);
  AddQuoted(a, head);
  if (!r.fixed) {
    if (r.rest > 0) {
      Add(a, " + ");
      AddWritten(a, r);
    }
    Add(a, " + ");
    AddQuotedChar(a, chosen[l - 1]);
  }
  // head is a copy, so the table's own first letter is still there to compare with.
  if (head[0] != chosen[0]) Add(a, " (the first letter made a capital)");
  EndLine(a);
}

void Stock(Account& a, const TurnRecord& r) {
  Line(a, "Keyword:");
  Add(a, "none: no keyword of the table's ");
  AddNumber(a, conversation::keywordRows);
  Add(a, " rows is in the line");
  EndLine(a);
  Line(a, "Stock:");
  // The draw also indexes StockReplies directly, so it has to lie from 0 to stockReplyCount - 1.
  AddDraw(a, r.replySeed, r.replyDraw, conversation::stockReplyCount);
  Add(a, ": stock reply ");
  AddNumber(a, r.replyDraw);
  EndLine(a);
  ReplyLine(a, r);
  AddQuoted(a, Text80(conversation::StockReplies[r.replyDraw]));
  EndLine(a);
}

}  // namespace

// seed is the one the title's timing gave, even when a fixed seed replaces it; the two are told on
// separate lines.
void WriteStartAccount(Account& a, long polls, std::uint16_t seed, const RunOptions& options) {
  Begin(a);
  Add(a, "Start");
  EndLine(a);
  Line(a, "Seed:");
  if (polls <= 1) {
    Add(a, "a key was waiting at the title screen's first look: the seed is ");
  } else {
    Add(a, "the title screen looked for a key ");
    AddNumber(a, polls);
    Add(a, " times, once a millisecond, until one came");
    if (polls > conversation::seedLimit)
      Add(a, "; the count goes back to 0 after 60000, so the seed is ");
    else
      Add(a, ": that count is the seed, ");
  }
  AddNumber(a, seed);
  EndLine(a);
  if (options.fixedSeed) {
    Line(a, "Fixed:");
    // The number follows with nothing between, so seedGivenBy brings its own separator: "--seed "
    // gives "--seed 7", and "#seed=" gives "#seed=7".
    Add(a, options.seedGivenBy);
    AddNumber(a, options.seed);
    Add(a, " takes its place: the seed is ");
    AddNumber(a, options.seed);
    EndLine(a);
  }
  Line(a, "Draws:");
  Add(a, "every random draw reads the seed, then adds 1 to it");
  EndLine(a);
  Finish(a);
}

void WriteTurnAccount(Account& a, int turn, const TurnRecord& r) {
  Begin(a);
  Add(a, "Turn ");
  AddNumber(a, turn);
  EndLine(a);
  Line(a, "Typed:");
  AddQuoted(a, r.typed);
  EndLine(a);
  ReadAs(a, r);
  // A farewell makes no draws, so the name, reply and closing seed lines are skipped; Farewell
  // writes a seed line of its own.
  if (r.farewell) {
    Farewell(a, r);
  } else {
    Name(a, r);
    if (r.row != 0)
      Keyword(a, r);
    else
      Stock(a, r);
    Line(a, "Seed:");
    AddNumber(a, r.seedBefore);
    Add(a, " before, ");
    AddNumber(a, r.seedAfter);
    Add(a, " after: one draw for the name, one for the reply");
    EndLine(a);
  }
  Finish(a);
}

void Explainer::TitleTaken(long polls, std::uint16_t seed) {
  // The text has no closing NUL, so its size goes with it. The next account overwrites the same
  // buffer.
  WriteStartAccount(account_, polls, seed, options_);
  device_.Explain(account_.text, account_.size);
}

void Explainer::TurnDone(const TurnRecord& record) {
  // Counted up before use, so the first turn is number 1.
  WriteTurnAccount(account_, ++turns_, record);
  device_.Explain(account_.text, account_.size);
}

}  // namespace app
