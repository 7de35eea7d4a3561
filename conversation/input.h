// Input normalisation: each line typed is brought into the one form the
// keyword scan searches: upper case, no closing punctuation, one blank on each
// side. "BYE" ends the consultation; a leading "BECAUSE" is dropped.
#pragma once

#include "textutil/text/text80.h"

namespace conversation {

// The current line, as ReadInput left it.
extern textutil::Text80 inputLine;

// Reads one line with the line editor and normalises it into inputLine, or
// says goodbye when its first three characters match "BYE".
void ReadInput();

// Same length, and at every position the upper-cased characters are equal or
// either one is a blank (a blank matches anything).
bool SameText(const textutil::Text80& a, const textutil::Text80& b);

}  // namespace conversation
