#include "textutil/lineedit/lineedit.h"

#include "console/core/console.h"

namespace textutil {

void ReadLine(Text80& s) {
  Text80 line;
  std::uint16_t length = 0;
  for (;;) {
    const unsigned char ch = console::GetLineKey(length);
    if (ch == console::EndOfLine) {
      if (length == 0) continue;
      console::PutLineBreak();
      s = line;
      return;
    }
    if (ch == console::Backspace) {
      if (length == 0) {
        console::PutText("\a");
      } else {
        console::PutText("\b \b");
        line[--length] = 0;
      }
    } else if (ch >= ' ' && ch <= 'z') {
      console::PutText(&ch, 1);
      if (length < textCapacity) {
        line[length++] = ch;
        if (length < textCapacity) line[length] = 0;
      }
    }
  }
}

}  // namespace textutil
