// The telnet side of a network connection (RFC 854): what a telnet client
// sends besides the keys, taken out of its bytes before they are decoded, and
// what the program answers. A pure state machine with no I/O: the console
// feeds it the bytes of a device whose input is a connection
// (Device::Telnet) and hands the answers to the device.
//
// Taken out of the input:
//   IAC IAC                   the data byte 0xFF, which is no key: dropped
//   IAC IP                    Interrupt Process: Ctrl-C (0x03), the interrupt key
//   IAC WILL/WONT/DO/DONT x   option negotiation, answered as below
//   IAC SB ... IAC SE         a subnegotiation (window size, terminal type):
//                             dropped; it ends after stringLimit bytes
//   IAC and another command   dropped (NOP, GA, AYT, AO, BRK, EC, EL, DM, ...)
//   IAC and a byte that is no command: the byte is data
//
// Answered on every connection:
//   IAC DO TIMING-MARK        IAC WILL TIMING-MARK (RFC 860). A telnet client
//                             sends it after IP and throws away what arrives
//                             until the answer, so the answer goes out at once,
//                             before anything the interrupt makes the program
//                             write (the warning)
// And only on a port meant for telnet (TelnetUse::offer), which offers
// character at a time, the way such services do, and writes its text as a
// telnet connection carries it (TelnetText: a line ends in CR LF, as the
// client's terminal, in character mode, shows a bare LF as a line feed alone):
//   at the start              IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD: the
//                             client sends each key as it is typed and leaves
//                             the echo to the program
//   IAC DO ECHO or SGA        nothing while it is on (the client agrees),
//                             IAC WILL when it was turned off
//   IAC DONT ECHO or SGA      IAC WONT once, when it was on
//   IAC DO any other option   IAC WONT: the program has no other
//   IAC WILL any option       IAC DONT: it wants none of the client's
//   IAC WONT any option       nothing
// Elsewhere (a plain port) every other negotiation is dropped unanswered, so
// that a client that speaks no telnet never receives a telnet byte: only a
// client that sent IAC DO TIMING-MARK is answered.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

// Telnet's bytes (RFC 854, RFC 857, RFC 858, RFC 860).
namespace telnet {
inline constexpr unsigned char iac = 0xFF, dont = 0xFE, do_ = 0xFD, wont = 0xFC, will = 0xFB;
inline constexpr unsigned char sb = 0xFA, ip = 0xF4, se = 0xF0;
inline constexpr unsigned char echo = 1, suppressGoAhead = 3, timingMark = 6;
}  // namespace telnet

// How a device's input stands to telnet.
enum class TelnetUse : std::uint8_t {
  none,    // no network connection (a terminal, a file, a pipe, the page): what
           // looks like telnet is swallowed (by the key decoder, through this
           // parse), and nothing is answered or honoured, IP included
  answer,  // a network connection: telnet is taken out and the timing mark
           // answered; nothing else is sent
  offer,   // a port meant for telnet: character at a time offered at the start
};

// The most bytes one answer holds (the opening's two offers).
inline constexpr int telnetAnswerMax = 6;

enum class TelnetMode : std::uint8_t {
  data,     // no command under way
  command,  // IAC seen
  option,   // IAC WILL, WONT, DO or DONT: the option follows
  sub,      // IAC SB ... ended by IAC SE
  subIac,   // IAC inside a subnegotiation
};

struct TelnetState {
  TelnetUse use = TelnetUse::none;
  TelnetMode mode = TelnetMode::data;
  unsigned char verb = 0;        // the WILL, WONT, DO or DONT under way
  std::uint16_t held = 0;        // bytes of the subnegotiation under way
  bool echo = false;             // the program's options in force: it echoes,
  bool suppressGoAhead = false;  // and sends no go-ahead (it never does)
};

// Starts the telnet side of a connection used as use. Writes the opening,
// what the program offers at once, into answer and returns its length (0
// unless use is TelnetUse::offer).
int StartTelnet(TelnetState& t, TelnetUse use, unsigned char answer[telnetAnswerMax]);

// Feeds one byte from the connection. Returns it as data (IP as Ctrl-C, but
// for TelnetUse::none), or -1 when it belongs to a command; writes the answer
// it calls for, if any (none for TelnetUse::none),
// into answer and sets answerSize to its length (0: none). An answer is never
// longer than the command it answers.
int TelnetByte(TelnetState& t, unsigned char byte, unsigned char answer[telnetAnswerMax],
               int& answerSize);

// The program's text as a telnet connection carries it: LF as CR LF, CR as
// CR NUL, 0xFF as IAC IAC. Converts as much of the count bytes at text as
// fits into capacity bytes at out (REQUIRES: capacity >= 2); returns the
// bytes written, and sets taken to the bytes of text converted.
std::size_t TelnetText(const unsigned char* text, std::size_t count, std::size_t& taken,
                       unsigned char* out, std::size_t capacity);

}  // namespace console
