// The line editor the user types every conversation line with.
#pragma once

#include "textutil/text/text80.h"

namespace textutil {

// Reads a line with echo until Enter is pressed on a non-empty line; s then
// holds it (1 to 80 characters) and the screen line has been ended.
// Backspace erases the last character (the bell sounds on an empty line);
// the characters from blank to "z" are accepted, every other code ignored.
// Past 80 characters a character is still echoed but no longer stored.
// Keys come through console::GetLineKey with the characters stored: on a
// device with the end key, Ctrl-D on a line that holds nothing ends the
// program as the end of the input does (also when erased characters past
// the 80th still show).
void ReadLine(Text80& s);

}  // namespace textutil
