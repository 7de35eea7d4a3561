"""A private tmux server with one window, for tests of a program's screen.

Each Tmux() starts its own server on a socket in a fresh temporary folder, so
tests running in parallel never meet, and kills it on close(). The window has
no status line, so the pane is exactly the size asked for.

The server ends by itself when the pane's command ends, so a test killed
half-way (a CTest timeout) leaves nothing behind for long: Program() runs the
program under a small shell that records what is needed and then idles for a
bounded time, which also keeps the screen the program left readable. (tmux's
remain-on-exit is no help: it writes a line at the bottom of the dead pane,
scrolling its screen, and keeps the server alive for ever.)

Screen reads poll: wait_for() looks at the pane again and again until the
condition holds or the timeout passes, never relying on fixed sleeps.
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import time

from harness import process
from harness.channel import TIMEOUT
from harness.screens import PROMPT, Intro
# Also for the tests: how much CPU the pane's program has used.
from harness.process import cpu_seconds  # noqa: F401
# The longest a pane's command may live, whatever becomes of the test.
LIFETIME = 600


class Tmux:
    def __init__(self, command, cols=80, rows=25, env=None, cwd=None):
        """Starts a server whose one pane runs command (a shell string); the
        command is killed after LIFETIME seconds at the latest."""
        if shutil.which("tmux") is None:
            raise RuntimeError("these tests need tmux (scripts/deps.sh installs it)")
        self.dir = tempfile.mkdtemp(prefix="vt")
        self.socket = os.path.join(self.dir, "s")
        self.env = dict(os.environ)
        self.env.pop("TMUX", None)
        self.env.pop("TMUX_PANE", None)
        if env:
            self.env.update(env)
        self.cwd = cwd or self.dir
        self._run("start-server", ";",
                  "set-option", "-g", "status", "off", ";",
                  "set-option", "-g", "history-limit", "0", ";",
                  "new-session", "-d", "-s", "t", "-x", str(cols), "-y",
                  str(rows), "-c", self.cwd,
                  "exec timeout --foreground -s KILL %d %s" % (LIFETIME, command))

    def _run(self, *args, check=True):
        result = subprocess.run(
            ["tmux", "-S", self.socket, "-f", "/dev/null"] + list(args),
            env=self.env, capture_output=True, timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise RuntimeError("tmux %s failed: %s"
                               % (args[0], result.stderr.decode(errors="replace")))
        return result.stdout.decode("utf-8", errors="replace")

    def close(self):
        if self.dir is None:
            return
        # Kill what still runs in the pane before its terminal goes away. A
        # hang-up would make the program exit on its own, but in a sanitizer
        # build the leak check at exit stops the process, and the SIGCONT the
        # kernel sends an orphaned process group with a stopped member leaves
        # that check spinning for ever.
        panes = self._run("list-panes", "-a", "-F", "#{pane_pid}", check=False)
        for line in panes.split():
            if line.isdigit():
                process.kill_session(int(line))
        self._run("kill-server", check=False)
        shutil.rmtree(self.dir, ignore_errors=True)
        self.dir = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def written(self, name, what, timeout=TIMEOUT):
        """The text of the file name in the pane's folder once it is complete
        (ends in a line break), waiting for it; what says what failed."""
        path = os.path.join(self.dir, name)
        deadline = time.monotonic() + timeout
        while True:
            if os.path.exists(path):
                with open(path) as f:
                    text = f.read()
                if text.endswith("\n"):
                    return text
            if time.monotonic() > deadline:
                raise AssertionError("%s; the screen shows:\n%s" % (what, self.screen()))
            time.sleep(0.05)

    # -- input --------------------------------------------------------------

    def keys(self, *names):
        """Sends keys by tmux name: "Enter", "BSpace", "Left", "C-c", "x"."""
        self._run("send-keys", "-t", "t", *names)

    def type(self, text):
        """Sends text literally, character by character as typed."""
        self._run("send-keys", "-t", "t", "-l", text)

    def resize(self, cols, rows):
        """Makes the window (and its one pane) cols x rows, as a user
        dragging its edge does: the program in it gets SIGWINCH."""
        self._run("resize-window", "-t", "t", "-x", str(cols), "-y", str(rows))

    # -- output -------------------------------------------------------------

    def lines(self):
        """The pane's visible rows, trailing blanks of each row dropped."""
        text = self._run("capture-pane", "-p", "-t", "t")
        rows = [line.rstrip(" ") for line in text.split("\n")]
        height = self.size()[1]
        rows = rows[:height]
        return rows + [""] * (height - len(rows))

    def screen(self):
        return "\n".join(self.lines())

    def info(self, fmt):
        return self._run("display-message", "-p", "-t", "t", fmt).strip()

    def size(self):
        w, h = self.info("#{pane_width} #{pane_height}").split()
        return int(w), int(h)

    def cursor(self):
        """(column, row) of the terminal's cursor, both counted from 0."""
        x, y = self.info("#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def wait_cursor(self, where, timeout=TIMEOUT):
        """Polls until the cursor is at where, (column, row) from 0."""
        deadline = time.monotonic() + timeout
        while self.cursor() != where:
            if time.monotonic() > deadline:
                raise AssertionError("the cursor is at %s, not %s; the screen shows:\n%s"
                                     % (self.cursor(), where, self.screen()))
            time.sleep(0.02)

    def pane_pid(self):
        return int(self.info("#{pane_pid}"))

    def pid_of(self, binary, timeout=TIMEOUT):
        """The process id of binary started in the pane (by its command, or
        from the shell there), waiting for it to start."""
        return process.find_below(self.pane_pid(), binary, timeout)

    def wait_for(self, condition, timeout=TIMEOUT, what=None):
        """Polls until condition(lines) is true; returns those lines.

        condition may be a string, which must appear somewhere on the screen.
        """
        if isinstance(condition, str):
            text = condition
            what = what or repr(text)
            condition = lambda lines: any(text in line for line in lines)
        deadline = time.monotonic() + timeout
        delay = 0.02
        while True:
            lines = self.lines()
            if condition(lines):
                return lines
            if time.monotonic() > deadline:
                raise AssertionError("screen never showed %s; it shows:\n%s"
                                     % (what or "the expected state", "\n".join(lines)))
            time.sleep(delay)
            delay = min(delay * 2, 0.2)

    # -- the program's first screens -----------------------------------------

    def to_name_prompt(self):
        """Leaves the title screen with a key once it shows; returns the
        lines once the name is asked for."""
        self.wait_for("Hit any key")
        self.keys("x")
        return self.wait_for(PROMPT)

    def go_in(self, name="Ann"):
        """Leaves the title screen with a key and gives the name; returns the
        lines once the doctor has asked what is bothering the patient."""
        self.to_name_prompt()
        self.type(name)
        self.keys("Enter")
        return self.wait_for(Intro(name))


class Program(Tmux):
    """Runs binary with args in the pane, under a shell that saves the
    terminal's settings before and after it (stty -g) and its exit status,
    and then idles so that the pane keeps the program's last screen."""

    def __init__(self, binary, args=(), cols=80, rows=25, env=None, stty=()):
        """stty: settings made on the pane's terminal before the program
        starts (["-onlcr"]), which it then finds there."""
        script = recorded(quote(binary, *args))
        if stty:
            script = quote("stty", *stty) + "; " + script
        self.binary = binary
        super().__init__(quote("sh", "-c", script), cols=cols, rows=rows, env=env)

    def _file(self, name, timeout=TIMEOUT):
        return self.written(name, "the program did not end (no %s)" % name, timeout).strip()

    def status(self, timeout=TIMEOUT):
        """Waits for the program to end; returns its exit status."""
        return int(self._file("status", timeout))

    def stty_before(self):
        return self._file("before")

    def stty_after(self):
        self.status()
        return self._file("after")

    def program_pid(self, timeout=TIMEOUT):
        """The process id of the program (not the stty that comes before it)."""
        return self.pid_of(self.binary, timeout)


class Shell(Tmux):
    """An interactive shell (bash or dash, with job control) in the pane, as
    a user has it: commands are typed, files they write are read back from
    the session's folder (the shell's working directory).

        with Shell("dash") as sh:
            sh.run("stty -g > before")
            sh.text("before")
    """

    PROMPT = "shell$"

    def __init__(self, shell, cols=80, rows=25, env=None):
        if shutil.which(shell) is None:
            raise RuntimeError("these tests need %s" % shell)
        argv = {"bash": ["bash", "--norc", "--noprofile", "-i"],
                "dash": ["dash", "-i"]}.get(shell, [shell, "-i"])
        base = {"HOME": tempfile.gettempdir(), "ENV": "/dev/null", "HISTFILE": "/dev/null"}
        base.update(env or {})
        # No core files from the signals the tests send. (dash passes on no
        # PS1 it was given, so it is set here.)
        command = "ulimit -c 0; PS1=%s; PS2='> '; export PS1 PS2; exec %s" % (
            quote(self.PROMPT + " "), quote(*argv))
        super().__init__(quote("sh", "-c", command), cols=cols, rows=rows, env=base)
        self.wait_prompt()

    def at_prompt(self, lines):
        """Whether the last row with anything on it is the shell's prompt."""
        filled = [line for line in lines if line.strip()]
        return bool(filled) and filled[-1] == self.PROMPT

    def wait_prompt(self, timeout=TIMEOUT):
        return self.wait_for(self.at_prompt, timeout=timeout, what="the shell's prompt")

    def run(self, command):
        """Types command and Enter (it may run for as long as it likes)."""
        self.type(command)
        self.keys("Enter")

    def text(self, name, timeout=TIMEOUT):
        """The text of a file the shell wrote (complete: ending in a line
        break), waiting for it; without the last line break."""
        return self.written(name, "the shell never wrote %s" % name, timeout)[:-1]

    def scroll_region(self):
        """The pane's scroll region: (first row, last row), counted from 0."""
        upper, lower = self.info("#{scroll_region_upper} #{scroll_region_lower}").split()
        return int(upper), int(lower)

    def cursor_shown(self):
        return self.info("#{cursor_flag}") == "1"


def recorded(command):
    """A shell script that runs command (a shell command line) between two
    `stty -g`, into the files before and after, with its exit status into
    status, and then idles so that the pane keeps its last screen."""
    return ("stty -g > before; %s; echo $? > status; stty -g > after; exec sleep %d"
            % (command, LIFETIME))


def quote(*words):
    return " ".join(shlex.quote(w) for w in words)
