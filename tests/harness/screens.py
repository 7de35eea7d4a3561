"""What the program's screens say, for the tests that read them: the lines
of the greeting and the farewell, the title screen as the terminal shows it
(tests/terminal/title.txt), and the halt reports that end a transcript."""

import os

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "terminal",
                       "title.txt")) as f:
    TITLE = f.read().split("\n")[:25]

WELCOME = "Welcome. My name is Dr Vorna. Please make yourself comfortable."
PROMPT = "Now then, what is your first name?"
RECORD = "Now let me see, ah yes here's your record. Hmm, an interesting case."

# How a plain transcript (a file, a pipe, a socket) ends: the interrupt's
# report, and the one after the farewell.
WARNING_REPORT = b"\n===>  warning\n"
HALT_REPORT = b"\n===>  HALT called\n"


def Intro(name):
    return "Now then %s, would you care to discuss what is bothering you?" % name


def Farewell(name):
    return "Okay, %s. It's been nice talking to you and I'll forward the bill." % name


def Greeting(name, typed=None):
    """The screen rows after the greeting, up to the introduction; typed is
    the name as echoed at the prompt, when it differs from the name shown."""
    typed = name if typed is None else typed
    return [WELCOME, "", (PROMPT + "  " + typed).rstrip(), "", RECORD, "", "", Intro(name)]
