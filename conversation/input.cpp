/*
 * Turns what the user types into the form the keyword scan expects, or ends the session. The raw
 * line is upper-cased, its last character may be blanked, and it is then tested for the goodbye
 * and for a leading "BECAUSE" before the padding goes on. That order matters, because both tests
 * count characters from the start of the unpadded line. The result stays in one shared line, and
 * the turn record is given copies at each stage while an observer is attached.
 */
#include "conversation/input.h"

#include <cassert>

#include "console/core/console.h"
#include "conversation/consultation.h"
#include "conversation/observer.h"
#include "textutil/lineedit/lineedit.h"
#include "textutil/text/strutil.h"

namespace conversation {

textutil::Text80 inputLine;

bool SameText(const textutil::Text80& a, const textutil::Text80& b) {
  const std::uint16_t n = textutil::Length(a);
  // Texts of different length are unequal before any character is compared, so the loop can index
  // both with one counter.
  if (n != textutil::Length(b)) return false;
  for (std::uint16_t i = 0; i < n; ++i) {
    // The blank is a wildcard on either side: "B E" matches "BYE". This also works on a blank that
    // ReadInput has just made, so "BY." becomes "BY " and counts as a goodbye.
    if (a[i] == ' ' || b[i] == ' ') continue;
    if (textutil::UpperLetter(a[i]) != textutil::UpperLetter(b[i])) return false;
  }
  return true;
}

void ReadInput() {
  inputLine = textutil::Text80();
  textutil::ReadLine(inputLine);
  // A turn's record starts here, once the line is in.
  TurnRecord* const record = Recording();
  if (record != nullptr) {
    *record = TurnRecord{};
    // Copied before upper-casing, so that the record keeps the line as it was typed.
    record->typed = inputLine;
    // Position 0 is a real place in a text, so the zero that the reset leaves could be mistaken
    // for a find.
    record->capitalI = textutil::NotFound;
    record->seedBefore = seed;
  }
  textutil::UpperCase(inputLine);
  // A closing mark, digit, quote or blank is blanked: anything below "A".
  assert(textutil::Length(inputLine) > 0);  // the editor never returns an empty line
  const std::uint16_t last = textutil::Length(inputLine) - 1;
  if (inputLine[last] < 'A') {
    if (record != nullptr) record->blanked = inputLine[last];
    inputLine[last] = ' ';
  }
  console::PutLineBreak();
  if (SameText(textutil::LeftPart(inputLine, 3), "BYE")) {
    // The record must be complete before Farewell is called, because Farewell passes it on and
    // never comes back.
    if (record != nullptr) {
      record->cleaned = inputLine;
      record->farewell = true;
    }
    Farewell();
  }
  if (SameText(textutil::LeftPart(inputLine, 7), "BECAUSE")) {
    // Keeps what follows the seven letters, the blank included: "BECAUSE I AM SAD" has 16
    // characters, so the last 9 remain, " I AM SAD".
    inputLine = textutil::RightPart(inputLine, textutil::Length(inputLine) - 7);
    if (record != nullptr) record->because = true;
  }
  if (record != nullptr) record->cleaned = inputLine;
  // The padding lets keywords that begin or end with a blank match the first and last words too:
  // "NO" becomes " NO ", which has the blanks that the row " no " asks for. After a blanked mark
  // there are two blanks at the end, as in " HELP  " from "HELP!".
  inputLine = textutil::Concat(textutil::Concat(" ", inputLine), " ");
  if (record != nullptr) record->line = inputLine;
}

}  // namespace conversation
