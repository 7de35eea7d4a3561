// The process's terminal and its signals, for the terminal device: what the
// program takes from the terminal, and how it gives it back on every way out
// (the halt, a suspend, a stop the kernel discards, any signal that ends the
// process, a crash).
//
// Settings changed on a terminal, and undone when it is given back:
//   input terminal   raw mode: no echo, no line editing, no signal keys, no
//                    flow control, 8-bit; output processing kept (OPOST,
//                    ONLCR: a transcript piped on to the terminal keeps its
//                    lines) except the flags that would change what the
//                    renderer's bytes mean (OLCUC, OCRNL, ONOCR, ONLRET,
//                    OFILL, the delays)
//   output terminal  the same output flags, when it is not the input terminal
// Sequences written to the terminal the screen is drawn on when it is given
// back in a hurry (a signal): ESC [ r (scroll region reset), ESC [ 999 ; 1 H
// (the last row), ESC [ 0 m (attributes), ESC [ ? 25 h (cursor shown), CR LF.
#pragma once

namespace console {

// --- Taking and giving back ---

// Remembers the terminals' settings (inputTty: the terminal keys come from,
// or -1; drawTty: the terminal the screen is drawn on, or -1) and takes them,
// in the foreground (see RetakeInForeground). Call once, after
// InstallSignalHandlers.
void TakeTerminals(int inputTty, int drawTty);

// Gives the terminals back as they were found (the settings only; the screen's
// own sequences are the device's). Safe to call twice, and from a signal
// handler.
void GiveBackTerminals();

// Takes them again after a stop, when the program is in the foreground (a
// terminal belongs to the foreground job); returns whether it did.
bool RetakeTerminals();

// Takes them again, in the foreground: while the program is in the background
// (started with &, continued by bg) it gives them back and stops with SIGTTOU,
// as a full-screen program does, until it is continued in the foreground.
// Returns whether it took them (false: in the background, and the kernel
// discarded the stop, or a stop was requested while it was stopped).
bool RetakeInForeground();

// --- Signals ---

// Installs the handlers: SIGINT, SIGTERM and SIGHUP request a stop; SIGTSTP,
// SIGTTIN and SIGTTOU a suspend; SIGWINCH a redraw; SIGCONT a resume; every
// other signal whose default ends the process gives the terminals back and
// then ends it as the signal would. SIGPIPE and SIGXFSZ are ignored, so that
// a write fails instead. A signal ignored at start-up stays ignored.
void InstallSignalHandlers();

// A descriptor that becomes readable when a signal has come: wait on it
// together with the input.
int SignalWakeFd();

// Empties the wake-up descriptor.
void DrainSignalWake();

// A stop was requested (and stays requested).
bool StopRequested();

// The suspend signal that came since the last call, or 0.
int TakeSuspendRequest();

// Whether the terminal was resized, or the program resumed, since the last call.
bool TakeResized();
bool TakeContinued();

// How many times the process has been continued (SIGCONT) so far: a wait
// that sees it change knows the process was stopped meanwhile.
unsigned ContinueCount();

// Stops the process with sig (SIGTSTP, SIGTTIN, SIGTTOU) as its default
// action would, and returns once it is resumed, or at once when the kernel
// discards the stop (an orphaned process group has no job control).
void StopWith(int sig);

}  // namespace console
