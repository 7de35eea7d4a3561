"""The socket service: systemd-socket-activate on 127.0.0.1 runs one vorna per
connection, inetd style, with the options contrib/vorna@.service gives it. A
client sees every prompt before it answers, many consultations run at once,
telnet negotiation is never typed, and a connection that is left idle or
dropped ends its process.

Usage: python3 test_socket.py VORNA [unittest arguments, e.g. SocketService.test_forty_at_once]

From a socket the title screen's wait is timed, so the seed (and with it
the choice among a keyword's replies) differs from run to run; the tests
compare a consultation with the one typed from a file only where the seed
does not reach.
"""

import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import serve  # noqa: E402
from harness.output import plain_problem  # noqa: E402

# Telnet's commands and the options the tests send.
IAC, WILL, WONT, DO, DONT, SB, SE = b"\xff", b"\xfb", b"\xfc", b"\xfd", b"\xfe", b"\xfa", b"\xf0"
IP, ECHO, SGA, TM = b"\xf4", b"\x01", b"\x03", b"\x06"

VORNA = None
LINES = [b"i am sad", b"my mother says i work too hard", b"you are not listening to me",
         b"i dream about computers"]


def Consult(test, client, name, lines):
    """A whole consultation, one step at a time: each answer is sent only once
    the prompt it answers has arrived, and half of each line only once the
    other half has come back."""
    c = client
    c.read_until(serve.TITLE_PROMPT)
    test.assertNotIn(b"Welcome", c.output, "the title screen did not wait for its key")
    c.send(b"x")
    c.read_until(serve.NAME_PROMPT)
    c.send(name + b"\n")
    c.read_until(b"what is bothering you?\n")
    for line in lines:
        mark = len(c.output)
        # The start of the line comes back before the line is finished.
        half = len(line) // 2
        c.send(line[:half])
        c.read_until(line[:half], start=mark)
        c.send(line[half:] + b"\n")
        c.read_until(serve.reply_after(line), start=mark)
    c.send(b"bye\n")
    out = c.read_to_end()
    test.assertTrue(out.endswith(serve.farewell(name)), out[-300:])
    test.assertIsNone(plain_problem(out, False), out)
    return out


def FromFile(data):
    """The transcript of data typed from a file."""
    with tempfile.TemporaryFile() as f:
        f.write(data)
        f.seek(0)
        return subprocess.run([VORNA] + serve.service_arguments(), stdin=f, capture_output=True,
                              timeout=serve.TIMEOUT, env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"},
                              check=False).stdout


def WithoutReplies(transcript, lines):
    """The transcript with the reply after each typed line blanked out."""
    for line in lines:
        transcript = serve.reply_after(line).sub(lambda m: line + b"\n\n<reply>\n", transcript)
    return transcript


class SocketService(unittest.TestCase):
    def Service(self, args=None):
        service = serve.SocketService(VORNA, serve.service_arguments() if args is None else args)
        self.addCleanup(service.close)
        return service

    def Client(self, service):
        client = serve.Client(service.port)
        self.addCleanup(client.close)
        return client

    def test_every_prompt_arrives_before_it_is_answered(self):
        service = self.Service()
        c = self.Client(service)
        c.read_until(serve.TITLE_PROMPT)
        c.read_for(0.3)
        # The title's last row is out, without its line end: the cursor is on it.
        self.assertIn(serve.TITLE_PROMPT, c.output.rsplit(b"\n", 1)[1])
        c.send(b"x")
        c.read_until(serve.NAME_PROMPT)
        c.read_for(0.3)
        self.assertTrue(c.output.endswith(serve.NAME_PROMPT), c.output[-200:])
        c.send(b"Ann\n")
        c.read_until(b"what is bothering you?\n")
        c.read_for(0.3)
        self.assertTrue(c.output.endswith(b"what is bothering you?\n"), c.output[-200:])
        for line in LINES:
            mark = len(c.output)
            c.send(line + b"\n")
            end = c.read_until(serve.reply_after(line), start=mark)
            c.read_for(0.1)
            self.assertEqual(len(c.output), end, "more came after the reply: %r" % c.output[end:])
        c.send(b"bye\n")
        out = c.read_to_end()
        self.assertTrue(out.endswith(serve.farewell(b"Ann")), out[-300:])
        self.assertEqual(service.wait_for_statuses(1), [2])
        # Apart from the replies that the seed picks, the transcript is the one
        # the same consultation gives from a file.
        typed = b"x" + b"".join(line + b"\n" for line in [b"Ann"] + LINES + [b"bye"])
        self.assertEqual(WithoutReplies(out, LINES).split(b"\n"),
                         WithoutReplies(FromFile(typed), LINES).split(b"\n"))

    def test_forty_at_once(self):
        service = self.Service()
        count = 40
        names = [b"Pat" + bytes([97 + i // 26, 97 + i % 26]) for i in range(count)]
        results = [None] * count

        def One(i):
            try:
                with serve.Client(service.port) as c:
                    lines = LINES[i % len(LINES):] + LINES[:i % len(LINES)]
                    Consult(self, c, names[i], lines)
                    results[i] = "ok"
            except BaseException as e:  # reported below, with the others
                results[i] = "%s: %s" % (type(e).__name__, e)

        threads = [threading.Thread(target=One, args=(i,)) for i in range(count)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(serve.TIMEOUT * 3)
        failed = ["%s: %s" % (names[i].decode(), r) for i, r in enumerate(results) if r != "ok"]
        self.assertEqual(failed, [])
        self.assertEqual(service.wait_for_statuses(count), [2] * count)

    def test_telnet_negotiation_is_never_typed(self):
        self.AssertNegotiationSwallowed(split=False)

    def test_telnet_negotiation_split_by_pauses_is_never_typed(self):
        # A slow link, or a client whose small writes wait for an
        # acknowledgement, delivers a sequence in pieces.
        self.AssertNegotiationSwallowed(split=True)

    def AssertNegotiationSwallowed(self, split):
        """Negotiation sent at the title screen (as a telnet client does, at
        once), inside the name and inside a line: none of it is a key."""
        cases = [
            ("a client's opening", IAC + WILL + b"\x1f" + IAC + WILL + b"\x18" + IAC + DO + b"\x03"
             + IAC + DO + b"\x01"),
            ("refusals", IAC + WONT + b"\x01" + IAC + DONT + b"\x22"),
            ("window size", IAC + SB + b"\x1f\x00\x50\x00\x19" + IAC + SE),
            ("window size with a doubled IAC", IAC + SB + b"\x1f\x00" + IAC + IAC + b"\x00\x19"
             + IAC + SE),
            ("terminal type", IAC + SB + b"\x18\x00XTERM" + IAC + SE),
            ("two-byte commands", IAC + b"\xf1" + IAC + b"\xf9" + IAC + b"\xf6"),
        ]
        if split:  # the pieces that a pause could make into keys: Ctrl-C, letters
            cases = [("option", IAC + WILL + b"\x03"), cases[4]]
        service = self.Service()
        for what, seq in cases:
            with self.subTest(what):
                def Send(c, before, after):
                    c.send(before)
                    if split:
                        for i in range(len(seq)):
                            time.sleep(0.1)
                            c.send(seq[i:i + 1])
                        time.sleep(0.1)
                    else:
                        c.send(seq)
                    c.send(after)

                with serve.Client(service.port) as c:
                    # As a telnet client does: at once, before the title is shown.
                    Send(c, b"", b"")
                    c.read_until(serve.TITLE_PROMPT)
                    c.read_for(0.3)
                    self.assertNotIn(b"Welcome", c.output, "negotiation left the title screen")
                    c.send(b"x")
                    c.read_until(serve.NAME_PROMPT)
                    Send(c, b"A", b"nn\n")
                    c.read_until(b"bothering you?\n")
                    self.assertIn(serve.NAME_PROMPT + b"Ann\n", c.output)
                    mark = len(c.output)
                    Send(c, b"i am", b" sad\n")
                    c.read_until(serve.reply_after(b"i am sad"), start=mark)
                    c.send(b"bye\n")
                    out = c.read_to_end()
                    self.assertTrue(out.endswith(serve.farewell(b"Ann")), out[-300:])
                    self.assertIsNone(plain_problem(out, False), out)
        self.assertEqual(service.wait_for_statuses(len(cases)), [2] * len(cases))

    def test_an_idle_connection_ends(self):
        timeout = 1
        service = self.Service(["--idle-timeout", str(timeout)])

        # Each returns what is on the last row, and when the last key went.
        def Title(c):
            c.read_until(serve.TITLE_PROMPT)
            return serve.TITLE_PROMPT, c.opened

        def NamePrompt(c):
            c.read_until(serve.TITLE_PROMPT)
            c.send(b"x")
            sent = time.monotonic()
            c.read_until(serve.NAME_PROMPT)
            return serve.NAME_PROMPT.rstrip(), sent

        def TypedLine(c):
            c.go_in()
            c.send(b"i fe")
            sent = time.monotonic()
            c.read_until(b"\ni fe")
            return b"\ni fe", sent

        places = [("title screen", Title), ("name prompt", NamePrompt), ("typed line", TypedLine)]
        for place, reach in places:
            with self.subTest(place), serve.Client(service.port) as c:
                left, since = reach(c)
                out = c.read_to_end()
                # Not before the timeout has passed since the last key (or
                # since the connection, which the program cannot precede).
                self.assertGreaterEqual(time.monotonic() - since, timeout - 0.01)
                self.assertTrue(out.endswith(serve.WARNING), out[-200:])
                self.assertIn(left, out[-len(left) - 100:])
        self.assertEqual(service.wait_for_statuses(len(places)), [1] * len(places))

    def test_keys_keep_the_idle_timeout_away(self):
        timeout = 2
        service = self.Service(["--idle-timeout", str(timeout)])
        c = self.Client(service)
        c.go_in()
        line = b"i feel quite tired"
        start = time.monotonic()
        for i in range(len(line)):  # over twice the timeout, a key at a time
            c.send(line[i:i + 1])
            c.read_until(b"\n" + line[:i + 1])
            time.sleep(0.25)
        self.assertGreater(time.monotonic() - start, 2 * timeout)
        out = c.read_to_end()
        self.assertTrue(out.endswith(b"\n" + line + serve.WARNING), out[-200:])
        self.assertEqual(service.wait_for_statuses(1), [1])

    def test_a_client_that_hangs_up(self):
        service = self.Service()

        def AtTitle(c):
            c.read_until(serve.TITLE_PROMPT)

        def InTypedLine(c):
            c.to_name_prompt()
            c.send(b"Ann\ni fe")
            c.read_until(b"\ni fe")

        # (what, how far the client gets, whether it resets the connection)
        cases = [("closes at the title", AtTitle, False),
                 ("closes at the name prompt", serve.Client.to_name_prompt, False),
                 ("resets in a typed line", InTypedLine, True),
                 ("resets at once", lambda c: None, True)]
        for what, reach, reset in cases:
            with self.subTest(what):
                c = serve.Client(service.port)
                reach(c)
                c.close(reset=reset)
        self.assertEqual(service.wait_for_statuses(len(cases)), [1] * len(cases))


def Shown(transcript):
    """The transcript as a terminal shows it: each line with its backspaces
    applied (a character erased after it was out is rewritten)."""
    lines = []
    for line in transcript.split(b"\n"):
        cells, at = bytearray(), 0
        for b in line:
            if b == 8:
                at = max(at - 1, 0)
                continue
            cells[at:at + 1] = bytes([b])
            at += 1
        lines.append(bytes(cells).rstrip(b" "))
    return b"\n".join(lines)


class Hostile(unittest.TestCase):
    """Clients that try to hold a consultation open: each ends within the
    idle timeout (and a margin for a loaded machine) of its last key."""

    IDLE = 2
    MARGIN = 1.5

    def Service(self, args=()):
        arguments = serve.with_idle_timeout(serve.service_arguments(), self.IDLE) + list(args)
        service = serve.SocketService(VORNA, arguments)
        self.addCleanup(service.close)
        return service

    def test_a_client_that_stops_reading(self):
        # Keys come, and the echo goes nowhere: the program's writes block.
        # Output that takes nothing for the idle time ends it as the idle
        # timeout does.
        service = self.Service()
        with serve.Client(service.port, receive_buffer=4096) as c:
            c.send(b"x")
            c.read_until(serve.NAME_PROMPT)
            c.send(b"Ann\n")
            sent, last = c.send_what_it_takes(b"a" * (64 << 20))
            self.assertLess(sent, 64 << 20, "the program never stopped reading")
            statuses = service.wait_for_statuses(1, timeout=self.IDLE + self.MARGIN + 60)
            ended = time.monotonic()
        self.assertEqual(statuses, [1])
        self.assertLess(ended - last, self.IDLE + self.MARGIN,
                        "ended %.1f s after the program stopped reading" % (ended - last))

    def test_bytes_that_are_no_key(self):
        # Sent every 0.3 s, for longer than the idle timeout: none restarts it.
        # (what, sent first, sent every 0.3 s after it)
        dribbles = [
            ("a NUL", b"\0", b"\0"),
            ("telnet's no-operation", IAC + b"\xf1", IAC + b"\xf1"),
            ("telnet negotiation", IAC + WILL + b"\x1f", IAC + WILL + b"\x1f"),
            ("a subnegotiation never ended", IAC + b"\xfa\x18", b"x"),
            ("a character never finished", b"\xf0", b"\x9f"),
            ("a character with no glyph", b"\xe2\x82\xac", b"\xe2\x82\xac"),
            ("a sequence that is no key", b"\x1b[99~", b"\x1b[99~"),
        ]
        service = self.Service()
        results = {}

        def Dribble(what, first, then):
            try:
                with serve.Client(service.port) as c:
                    c.go_in()
                    last_key = time.monotonic()
                    junk = first
                    while not c.ended and time.monotonic() - last_key < self.IDLE + self.MARGIN + 2:
                        try:
                            c.send(junk)
                        except (BrokenPipeError, ConnectionResetError):
                            break
                        junk = then
                        c.read_for(0.3)
                    results[what] = (time.monotonic() - last_key, c.output)
            except BaseException as e:  # reported below, with the others
                results[what] = (None, "%s: %s" % (type(e).__name__, e))

        threads = [threading.Thread(target=Dribble, args=d) for d in dribbles]
        for t in threads:
            t.start()
        for t in threads:
            t.join(serve.TIMEOUT)
        for what, _, _ in dribbles:
            with self.subTest(what):
                after, out = results[what]
                self.assertIsNotNone(after, out)
                self.assertTrue(out.endswith(serve.WARNING), out[-200:])
                self.assertLess(after, self.IDLE + self.MARGIN, "still open %.1f s after the last key"
                                % after)
        self.assertEqual(service.wait_for_statuses(len(dribbles)), [1] * len(dribbles))

    def test_time_stopped_is_not_idle_time(self):
        service = self.Service()
        with serve.Client(service.port) as c:
            c.go_in()
            [pid] = service.children()
            os.kill(pid, signal.SIGSTOP)
            time.sleep(self.IDLE + 1)
            os.kill(pid, signal.SIGCONT)
            resumed = time.monotonic()
            c.read_for(self.IDLE / 2)
            self.assertFalse(c.ended, "ended at once after the stop: %r" % c.output[-100:])
            out = c.read_to_end()
            self.assertGreaterEqual(time.monotonic() - resumed, self.IDLE - 0.01)
        self.assertTrue(out.endswith(b"bothering you?\n" + serve.WARNING), out[-200:])
        self.assertEqual(service.wait_for_statuses(1), [1])


class Telnet(unittest.TestCase):
    """Telnet clients: Ctrl-C on the plain port, and the port meant for
    telnet. A client that speaks no telnet never receives a telnet byte
    (the other tests check every transcript)."""

    def test_telnet_ctrl_c_shows_the_warning(self):
        # Telnet's Ctrl-C in line mode is IAC IP IAC DO TIMING-MARK; the
        # client throws away what comes until the mark is answered, and
        # only then shows the warning.
        service = serve.SocketService(VORNA, serve.service_arguments())
        self.addCleanup(service.close)
        interrupt = IAC + IP + IAC + DO + TM

        def TypedLine(c):
            c.go_in()
            c.send(b"i fe\r\n")
            c.read_until(b"i fe\n")

        for place, reach in (("name prompt", serve.Client.to_name_prompt), ("a line", TypedLine)):
            with self.subTest(place), serve.Client(service.port) as c:
                reach(c)
                mark = len(c.output)
                c.send(interrupt)
                out = c.read_to_end()[mark:]
                self.assertTrue(out.startswith(IAC + WILL + TM), out)
                self.assertTrue(out.endswith(serve.WARNING), out)
                self.assertEqual(out.count(IAC), 1, out)
        # On the title screen Ctrl-C is a key like any other: it goes in, and
        # what follows comes after the answer.
        with self.subTest("title screen"), serve.Client(service.port) as c:
            c.read_until(serve.TITLE_PROMPT)
            mark = len(c.output)
            c.send(interrupt)
            c.read_until(serve.NAME_PROMPT)
            self.assertTrue(c.output[mark:].startswith(IAC + WILL + TM), c.output[mark:])
        self.assertEqual(service.wait_for_statuses(3), [1, 1, 1])

    def test_the_telnet_port_offers_character_at_a_time(self):
        # What Debian's telnet sends there: agreement, then each key as it is
        # typed, Enter as CR NUL, Backspace as DEL, Ctrl-C as itself. The
        # program's lines end in CR LF, as telnet carries them.
        service = serve.SocketService(VORNA, serve.service_arguments(serve.TELNET_SERVICE_UNIT))
        self.addCleanup(service.close)
        opening = IAC + WILL + ECHO + IAC + WILL + SGA
        refusals = IAC + DONT + b"\x1f" + IAC + DONT + b"\x18"
        with serve.Client(service.port) as c:
            c.read_until(serve.TITLE_PROMPT)
            self.assertTrue(c.output.startswith(opening), c.output[:20])
            c.send(IAC + DO + ECHO + IAC + DO + SGA)
            c.read_for(0.3)
            self.assertNotIn(b"Welcome", c.output, "the client's agreement was taken for a key")
            self.assertEqual(c.output.count(IAC), 2, "the agreement was answered")
            c.send(IAC + WILL + b"\x1f" + IAC + WILL + b"\x18")  # NAWS and TTYPE offered
            c.read_until(refusals)
            c.send(b"x")
            c.read_until(serve.NAME_PROMPT)
            for key in b"Anb\x7fn\r\0":
                c.send(bytes([key]))
            c.read_until(b"bothering you?\r\n")
            mark = len(c.output)
            for key in b"i am sadd\x7f\r\0":
                c.send(bytes([key]))
            c.read_until(re.compile(rb"\r\n\r\n[^\r\n]+\r\n"), start=mark)
            c.send(b"\x03")
            out = c.read_to_end()
        self.assertTrue(out.endswith(serve.WARNING.replace(b"\n", b"\r\n")), out[-200:])
        text = out.replace(opening, b"", 1).replace(refusals, b"", 1)
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""), "a line that ends in LF alone")
        # Each key was echoed once (and erased, if it was out before the
        # Backspace came).
        shown = Shown(text.replace(b"\r\n", b"\n"))
        self.assertIsNone(plain_problem(shown, False), shown)
        self.assertIn(serve.NAME_PROMPT + b"Ann\n", shown)
        self.assertRegex(shown, serve.reply_after(b"i am sad"))
        self.assertEqual(service.wait_for_statuses(1), [1])


class Saving(unittest.TestCase):
    """--save, as a service might be given it: a file others may open is
    refused, and a FIFO that nothing reads is refused at once, before the
    title screen; neither holds the connection."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vsave")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def Refused(self, path, message):
        service = serve.SocketService(VORNA, ["--save", path] + serve.service_arguments())
        self.addCleanup(service.close)
        with serve.Client(service.port) as c:
            out = c.read_to_end(timeout=10)
        self.assertEqual(out, b"", "no title screen")
        self.assertEqual(service.wait_for_statuses(1), [64])
        self.assertIn(message, service.log())

    def test_a_file_others_may_open_is_refused(self):
        for mode in (0o644, 0o640, 0o602):
            with self.subTest(mode=oct(mode)):
                path = os.path.join(self.dir, "talk-%o.txt" % mode)
                with open(path, "wb") as f:
                    f.write(b"mine\n")
                os.chmod(path, mode)
                self.Refused(path, "vorna: will not save to %s: other users can open it "
                             "(chmod 600 %s makes it yours alone)" % (path, path))
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), b"mine\n")
                self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), mode)

    def test_a_file_of_another_user_is_refused(self):
        if os.geteuid() != 0:
            self.skipTest("giving a file to another user needs root")
        path = os.path.join(self.dir, "theirs.txt")
        with open(path, "wb"):
            pass
        os.chmod(path, 0o600)
        os.chown(path, 65534, 65534)  # nobody
        self.Refused(path, "vorna: will not save to %s: it belongs to another user" % path)
        self.assertEqual(os.path.getsize(path), 0)

    def test_a_pipe_nobody_reads_is_refused_at_once(self):
        path = os.path.join(self.dir, "fifo")
        os.mkfifo(path, 0o600)
        self.Refused(path, "vorna: will not save to %s: it is a pipe that nothing reads from"
                     % path)

    def test_a_pipe_that_is_read_gets_the_consultation(self):
        path = os.path.join(self.dir, "fifo")
        os.mkfifo(path, 0o600)
        reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        service = serve.SocketService(VORNA, ["--save", path] + serve.service_arguments())
        self.addCleanup(service.close)
        with serve.Client(service.port) as c:
            c.go_in()
            c.send(b"bye\n")
            out = c.read_to_end()
        saved = b""
        while True:
            try:
                chunk = os.read(reader, 65536)
            except BlockingIOError:
                break
            if not chunk:
                break
            saved += chunk
        self.assertEqual(saved, out)
        self.assertEqual(service.wait_for_statuses(1), [2])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_socket.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()
