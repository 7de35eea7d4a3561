// The consultation from the title screen to the farewell, and the state the
// conversation keeps for the whole run.
#pragma once

#include <cstdint>

#include "textutil/text/text80.h"

namespace conversation {

// Every random draw reads it and adds one (see textutil::RandomBelow). Set by
// the title screen from how long the user waited.
extern std::uint16_t seed;

// The first name given at the greeting, capitalised.
extern textutil::Text80 patientName;

// The largest seed the title screen's count reaches before it wraps to 0.
inline constexpr std::uint16_t seedLimit = 60000;

// Draws the title screen and sets seed from the number of polls until a key
// arrives (1 if one was already waiting). The key is consumed, not echoed.
void ShowTitle();

// The greeting: asks for the first name and introduces the consultation.
void Greet();

// The endless conversation loop: one reply line for every line typed, now
// and then prefixed with the patient's name. Ends only through a halt.
[[noreturn]] void Converse();

// The answer to the line in inputLine: in about one turn in five the
// patient's name and ", ", then exactly one reply line.
void Answer();

// Says goodbye and halts with status 2.
[[noreturn]] void Farewell();

// The texts of the title screen, one per line, in screen order.
struct TitleLine {
  const char* text;
  int lineBreaks;  // after the line
};
inline constexpr int titleLines = 13;
extern const TitleLine titleScreen[titleLines];

}  // namespace conversation
