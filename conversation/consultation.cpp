/*
 * Drives the session from the title screen through the greeting and into the question-and-answer
 * loop, which ends when a farewell halts the program. The count of key polls on the title screen
 * becomes the seed, and the name taken at the greeting is reused in prefixes and in the goodbye.
 * Each pass of the loop reads and normalises a line, then answers it. One shared turn record is
 * filled along the way while an observer is attached, and it is handed over when the turn ends, so
 * the title must run before the greeting and the greeting before the loop.
 */
#include "conversation/consultation.h"

#include "console/core/console.h"
#include "conversation/input.h"
#include "conversation/observer.h"
#include "conversation/replies.h"
#include "textutil/text/strutil.h"

namespace conversation {

using console::PutLineBreak;
using console::PutText;

std::uint16_t seed = 0;
textutil::Text80 patientName;
Observer* observer = nullptr;
// One record serves every turn. ReadInput resets it when the next line is in, so an observer that
// needs a turn for longer must copy it inside TurnDone.
TurnRecord turnRecord;

namespace {

// The turn is over: its record, with the seed it left, goes to the observer.
void EndTurn() {
  if (observer == nullptr) return;
  // Taken at the very end so that it counts the name draw and whatever the reply drew. A farewell
  // draws nothing, so there seedAfter equals seedBefore.
  turnRecord.seedAfter = seed;
  observer->TurnDone(turnRecord);
}

}  // namespace

// The contact texts sit in a column of their own from column 52.
#define CONTACT "                                                   "
// The line breaks add up to 19, so the prompt lands 19 rows below the first text. Each text stays
// under 80 characters, since the wrap after column 80 would add a row of its own. A text added
// here needs titleLines raised, and its breaks taken from another line if the prompt is to stay
// where it is.
const TitleLine titleScreen[titleLines] = {
    {"       Dr Vorna.        Psychiatry by the keyboard.        Version 1.00 ", 4},
    {"   Dr Vorna is a conversation program: you type a line, and the doctor answers", 1},
    {"with one of his own, from a long career and a short list of keywords. It is", 1},
    {"free.", 3},
    {"   It is a program for amusement, nothing more. Dr Vorna is not a real doctor,", 1},
    {"has no qualifications, and nothing he says is medical advice. If you are", 1},
    {"unwell, see a real physician; if you are merely curious, pull up a chair, and", 1},
    {"tell him your troubles. He listens for as long as you care to.", 2},
    {CONTACT "Surgery hours", 1},
    {CONTACT "Mon-Fri, 9 to 5.", 1},
    {CONTACT "Sat: no.", 1},
    {CONTACT "Fees: ample", 1},
    {CONTACT "In cash.", 1},
};
#undef CONTACT

// The last title line carries the prompt and the sixth contact text.
constexpr const char* titlePrompt =
    " Hit any key to go.                                Bill enclosed.";

void ShowTitle() {
  console::ClearScreen();
  console::SetCursor(4, 1);
  for (const TitleLine& line : titleScreen) {
    PutText(line.text);
    for (int i = 0; i < line.lineBreaks; ++i) PutLineBreak();
  }
  // No line break follows, so the cursor waits at the end of the prompt's row.
  PutText(titlePrompt);

  // The count starts from 0 whatever the seed held before, so the result depends on this wait
  // alone.
  seed = 0;
  long polls = 0;
  unsigned char key;
  // The body runs before the test, so a key that is already waiting still counts as one poll and
  // leaves the seed at 1. A result of 0 from PollKey means that no key has come yet.
  do {
    key = console::PollKey();
    ++polls;
    // The seed runs from 0 to 60000 and then starts again: poll 60000 leaves 60000, poll 60001
    // leaves 0 and poll 60002 leaves 1. The limit lies below 65535, so the 16-bit addition itself
    // does not overflow before the test.
    if (++seed > seedLimit) seed = 0;
  } while (key == 0);
  // Both numbers are passed because they part company after a wrap: polls goes on counting while
  // seed starts again from 0.
  if (observer != nullptr) observer->TitleTaken(polls, seed);
}

void Greet() {
  console::SetCursor(1, 1);
  console::ClearScreen();
  PutText("Welcome. My name is Dr Vorna. Please make yourself comfortable.");
  PutLineBreak();
  PutLineBreak();
  PutText("Now then, what is your first name?  ");
  console::GetWord(patientName);
  // Lowering the whole name has to come before raising its first letter, or the capital would be
  // lost again. Typed as "mARY", the name becomes "mary" and then "Mary".
  textutil::LowerCase(patientName);
  patientName[0] = textutil::UpperLetter(patientName[0]);
  PutLineBreak();
  PutLineBreak();
  PutText("Now let me see, ah yes here's your record. Hmm, an interesting case.");
  PutLineBreak();
  PutLineBreak();
  PutLineBreak();
  PutText("Now then ");
  PutText(patientName);
  PutText(", would you care to discuss what is bothering you?");
  PutLineBreak();
}

void Answer() {
  TurnRecord* const record = Recording();
  // The seed is noted before the draw, because the draw itself moves it on.
  if (record != nullptr) record->nameSeed = seed;
  // The draw gives 0 to 4 and is made on every turn, whether or not the name is used. The seed
  // therefore moves by one here each time, and a draw made for the reply reads a later value than
  // this one.
  const std::uint16_t draw = textutil::RandomBelow(5, seed);
  if (record != nullptr) record->nameDraw = draw;
  // Only 0 puts the name in front. No line break follows it, so the reply continues on the same
  // row, as in "Mary, what do you think?".
  if (draw == 0) {
    PutText(patientName);
    PutText(", ");
  }
  FindKeyword();
  // The turn is closed only after the reply is out, when the record and the seed have their final
  // values.
  EndTurn();
}

// There is no exit test: on "BYE" ReadInput calls Farewell, which does not return, so Answer is
// not reached for that line.
void Converse() {
  for (;;) {
    ReadInput();
    Answer();
  }
}

void Farewell() {
  PutText("Okay, ");
  PutText(patientName);
  PutText(". It's been nice talking to you and I'll forward the bill.");
  PutLineBreak();
  PutLineBreak();
  // The observer must be told before the halt, since nothing after Halt runs. ReadInput has by
  // then marked the record as a farewell.
  EndTurn();
  console::Halt();
}

}  // namespace conversation
