#include "console/core/telnet.h"

#include "console/core/keydecode.h"
#include "console/core/keys.h"

namespace console {
namespace {

using namespace telnet;
using enum TelnetMode;

int Command(unsigned char out[], unsigned char verb, unsigned char option) {
  out[0] = iac;
  out[1] = verb;
  out[2] = option;
  return 3;
}

// The program's own option, where it has one: echo and no go-ahead.
bool* OwnOption(TelnetState& t, unsigned char option) {
  if (option == echo) return &t.echo;
  if (option == suppressGoAhead) return &t.suppressGoAhead;
  return nullptr;
}

// The answer to IAC verb option: a change of state is answered, a
// confirmation of the state in force is not (so two sides never loop).
int Negotiate(TelnetState& t, unsigned char verb, unsigned char option, unsigned char out[]) {
  if (t.use == TelnetUse::none) return 0;
  if (verb == do_ && option == timingMark) return Command(out, will, timingMark);
  if (t.use != TelnetUse::offer) return 0;
  bool* own = OwnOption(t, option);
  switch (verb) {
    case do_:
      if (own == nullptr) return Command(out, wont, option);
      if (*own) return 0;
      *own = true;
      return Command(out, will, option);
    case dont:
      if (own == nullptr || !*own) return 0;
      *own = false;
      return Command(out, wont, option);
    case will:
      return Command(out, dont, option);
    default:  // WONT: the client's option is off, as the program wants it
      return 0;
  }
}

}  // namespace

int StartTelnet(TelnetState& t, TelnetUse use, unsigned char answer[telnetAnswerMax]) {
  t = TelnetState{};
  t.use = use;
  if (use != TelnetUse::offer) return 0;
  t.echo = t.suppressGoAhead = true;
  Command(answer, will, echo);
  return 3 + Command(answer + 3, will, suppressGoAhead);
}

int TelnetByte(TelnetState& t, unsigned char b, unsigned char answer[telnetAnswerMax],
               int& answerSize) {
  answerSize = 0;
  switch (t.mode) {
    case data:
      if (b != iac) return b;
      t.mode = command;
      return -1;
    case command:
      t.mode = data;
      if (b >= will && b <= dont) {
        t.mode = option;
        t.verb = b;
      } else if (b == sb) {
        t.mode = sub;
        t.held = 0;
      } else if (b == ip && t.use != TelnetUse::none) {
        return CtrlC;
      } else if (b < se) {
        return b;  // no command: the byte is data
      }
      return -1;  // a command of its own, or IAC IAC, the data byte 0xFF, which no key is
    case option:
      t.mode = data;
      answerSize = Negotiate(t, t.verb, b, answer);
      return -1;
    case sub:
    case subIac:
      if (t.mode == subIac)
        t.mode = b == se ? data : sub;
      else if (b == iac)
        t.mode = subIac;
      // A stray IAC SB must not swallow what follows it.
      if (t.mode != data && ++t.held >= stringLimit) t.mode = data;
      return -1;
  }
  return -1;
}

std::size_t TelnetText(const unsigned char* text, std::size_t count, std::size_t& taken,
                       unsigned char* out, std::size_t capacity) {
  std::size_t n = 0;
  taken = 0;
  for (; taken < count; ++taken) {
    const unsigned char b = text[taken];
    const bool two = b == '\n' || b == '\r' || b == iac;
    if (n + (two ? 2 : 1) > capacity) break;
    if (b == '\n') {
      out[n++] = '\r';
      out[n++] = '\n';
    } else if (b == '\r') {
      out[n++] = '\r';
      out[n++] = 0;
    } else {
      out[n++] = b;
      if (b == iac) out[n++] = iac;
    }
  }
  return n;
}

}  // namespace console
