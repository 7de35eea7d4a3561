// The telnet side of a connection: what a client's bytes leave as data, and
// what the program answers, on a plain port and on a port meant for telnet.
#include "console/core/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/keydecode.h"

namespace {

using console::TelnetUse;

struct Taken {
  std::string data;
  std::string answers;
};

// The bytes fed one at a time to a side started as use; the opening is the
// first of the answers.
Taken Feed(TelnetUse use, const std::string& bytes) {
  console::TelnetState t;
  unsigned char answer[console::telnetAnswerMax];
  Taken got;
  got.answers.append(reinterpret_cast<char*>(answer), console::StartTelnet(t, use, answer));
  for (const char c : bytes) {
    int n = -1;
    const int data = console::TelnetByte(t, static_cast<unsigned char>(c), answer, n);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 3) << "an answer is no longer than its command";
    if (data >= 0) got.data += static_cast<char>(data);
    got.answers.append(reinterpret_cast<char*>(answer), static_cast<std::size_t>(n));
  }
  return got;
}

// A byte string literal, NULs included.
template <std::size_t n>
std::string B(const char (&literal)[n]) {
  return std::string(literal, n - 1);
}

#define IAC "\xff"
#define WILL "\xfb"
#define WONT "\xfc"
#define DO "\xfd"
#define DONT "\xfe"
#define SB "\xfa"
#define SE "\xf0"
#define IP "\xf4"
#define ECHO "\x01"
#define SGA "\x03"
#define TM "\x06"
#define NAWS "\x1f"
#define TTYPE "\x18"

TEST(Telnet, WhatIsLeftAndWhatIsAnswered) {
  struct Case {
    const char* what;
    TelnetUse use;
    std::string bytes;
    std::string data;
    std::string answers;
  };
  const TelnetUse plain = TelnetUse::answer, offer = TelnetUse::offer;
  const std::vector<Case> cases = {
      {"keys pass", plain, "i am sad\r\n", "i am sad\r\n", ""},
      {"Interrupt Process is Ctrl-C", plain, "i fe" IAC IP, "i fe\x03", ""},
      // What telnet sends at Ctrl-C: the mark is answered, on any port.
      {"the timing mark", plain, IAC IP IAC DO TM, "\x03", IAC WILL TM},
      {"each timing mark", plain, IAC DO TM "a" IAC DO TM, "a", IAC WILL TM IAC WILL TM},
      // A plain port answers nothing else, so that a client that speaks no
      // telnet never receives any.
      {"a client's opening, unanswered", plain,
       IAC WILL NAWS IAC WILL TTYPE IAC DO SGA IAC DO ECHO IAC DONT ECHO IAC WONT TTYPE "k", "k",
       ""},
      {"a subnegotiation", plain, B(IAC SB NAWS "\x00\x50\x00\x19" IAC SE "k"), "k", ""},
      {"IAC IAC inside a subnegotiation", plain, IAC SB TTYPE IAC IAC "\r" IAC SE "k", "k", ""},
      {"IAC IAC, the data byte 0xFF, is no key", plain, "a" IAC IAC "b", "ab", ""},
      {"a command of its own", plain,
       IAC "\xf1" IAC "\xf9" IAC "\xf6"
           "k",
       "k", ""},
      {"IAC and no command: the byte is data", plain, IAC "k" IAC "\r", "k\r", ""},
      // A port meant for telnet offers character at a time at once.
      {"the opening", offer, "", "", IAC WILL ECHO IAC WILL SGA},
      // Debian's telnet agrees, then sends each key as typed.
      {"the client agrees", offer, B(IAC DO ECHO IAC DO SGA "abc\x7f\r\x00\x03"),
       B("abc\x7f\r\x00\x03"), IAC WILL ECHO IAC WILL SGA},
      {"every option of the client's refused", offer, IAC WILL NAWS IAC WILL TTYPE IAC WONT NAWS,
       "", IAC WILL ECHO IAC WILL SGA IAC DONT NAWS IAC DONT TTYPE},
      {"no other option of the program's", offer, IAC DO TTYPE IAC DO "\x22", "",
       IAC WILL ECHO IAC WILL SGA IAC WONT TTYPE IAC WONT "\x22"},
      // A change is answered, a confirmation is not: no two sides loop.
      {"echo turned off and on", offer, IAC DONT ECHO IAC DONT ECHO IAC DO ECHO IAC DO ECHO, "",
       IAC WILL ECHO IAC WILL SGA IAC WONT ECHO IAC WILL ECHO},
      {"the timing mark there too", offer, IAC DO TM, "", IAC WILL ECHO IAC WILL SGA IAC WILL TM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Taken got = Feed(c.use, c.bytes);
    EXPECT_EQ(got.data, c.data);
    EXPECT_EQ(got.answers, c.answers);
  }
}

// A stray IAC SB does not swallow what follows it for ever.
TEST(Telnet, ASubnegotiationEndsAtItsLimit) {
  const std::string body(console::stringLimit - 2, 'q');
  EXPECT_EQ(Feed(TelnetUse::answer, IAC SB + body + IAC SE "ok").data, "ok");
  EXPECT_EQ(Feed(TelnetUse::answer, IAC SB + body + "qqok").data, "ok");
}

// On a port meant for telnet a line ends in CR LF; CR and 0xFF are escaped.
TEST(Telnet, TextAsTheConnectionCarriesIt) {
  const std::string text = B("Welcome.\n\nbye\r\xff\x08 \x08");
  std::string got;
  for (const std::size_t capacity : {2, 3, 7, 64}) {
    SCOPED_TRACE(capacity);
    got.clear();
    std::size_t at = 0;
    while (at < text.size()) {
      unsigned char out[64];
      std::size_t taken;
      const std::size_t n =
          console::TelnetText(reinterpret_cast<const unsigned char*>(text.data()) + at,
                              text.size() - at, taken, out, capacity);
      ASSERT_GT(taken, 0u);
      got.append(reinterpret_cast<char*>(out), n);
      at += taken;
    }
    EXPECT_EQ(got, B("Welcome.\r\n\r\nbye\r\x00\xff\xff\x08 \x08"));
  }
}

}  // namespace
