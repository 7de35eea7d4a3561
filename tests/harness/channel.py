"""One conversation with a program over a byte stream, for tests: what it
writes is kept in `output`, keys are sent to it, and every wait has a
timeout. The kinds of stream share one contract, written here once:

    ptysession.Session   a pseudo-terminal (the program on it)
    serve.Client         a TCP connection to a served program
    Pipe                 pipes: the program's output, and its input if given

    c.send(b"x")                        # all of it, or Timeout
    end = c.read_until(b"first name?")  # the index just past the match
    c.output[end:]                      # whatever came after it

Standard library only.
"""

import os
import re
import select
import time

__all__ = ["Channel", "Pipe", "TIMEOUT", "Timeout"]

# The longest any wait of the harness lasts unless told: generous, since the
# sanitizer build is several times slower and ctest runs many tests at once.
# A passing test never waits this long.
TIMEOUT = 60.0


class Timeout(AssertionError):
    """A wait ran out of time; the message says what was awaited and ends
    with the last of what had arrived."""


class Channel:
    """A stream to and from a program. A kind of stream defines _fileno,
    _receive and _transmit; everything else is common."""

    def __init__(self):
        self.output = b""  # every byte received so far
        self.ended = False  # the other side writes no more (closed, hung up)

    # -- what each kind of stream provides ---------------------------------

    def _fileno(self):
        """The descriptor that becomes readable when bytes arrive, or None
        once this side has closed it."""
        raise NotImplementedError

    def _receive(self):
        """Takes what has arrived: bytes, b"" when the other side has ended;
        raises BlockingIOError when there is nothing after all."""
        raise NotImplementedError

    def _transmit(self, data):
        """Writes what the other side takes at once of data, and returns how
        many bytes that was; raises BlockingIOError when it takes none."""
        raise NotImplementedError

    def close(self):
        """Closes this side (and ends the program, where it owns one); a
        channel is a context manager that closes it at the end."""
        raise NotImplementedError

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # -- the contract ---------------------------------------------------------

    def send(self, data, timeout=TIMEOUT):
        """Writes all of data (bytes, or a str as UTF-8). While the other
        side takes no more, what it writes is collected meanwhile, so that
        neither side stalls on a full buffer. Raises Timeout when it has not
        all been taken within timeout seconds."""
        if isinstance(data, str):
            data = data.encode()
        deadline = time.monotonic() + timeout
        while data:
            try:
                data = data[self._transmit(data):]
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise Timeout("send: %d bytes not taken in %.1f s; received so far: %r"
                                  % (len(data), timeout, self.output[-2000:])) from None
                self._pump(0.01)

    def _pump(self, wait):
        """Collects what arrives within wait seconds (one read at most).
        Returns False once the other side has ended, else True."""
        if self.ended:
            return False
        fd = self._fileno()
        if fd is None:
            return False
        try:
            ready, _, _ = select.select([fd], [], [], max(wait, 0))
        except InterruptedError:
            return True
        if not ready:
            return True
        try:
            chunk = self._receive()
        except BlockingIOError:
            return True
        if not chunk:
            self.ended = True
            return False
        self.output += chunk
        return True

    def read_until(self, pattern, timeout=TIMEOUT, start=0):
        """Reads until pattern (bytes, or a compiled bytes regex) occurs in
        output[start:]; returns the index just past its first occurrence.
        Raises Timeout, with what arrived, when it has not come within
        timeout seconds or the other side ends without it."""
        deadline = time.monotonic() + timeout
        while True:
            if isinstance(pattern, re.Pattern):
                m = pattern.search(self.output, start)
                if m:
                    return m.end()
            else:
                i = self.output.find(pattern, start)
                if i >= 0:
                    return i + len(pattern)
            left = deadline - time.monotonic()
            if left <= 0 or not self._pump(min(left, 0.1)):
                raise Timeout("read_until %r: not in the %d bytes from %d%s: %r"
                              % (pattern, len(self.output) - start, start,
                                 "" if left <= 0 else " (nothing more can come)",
                                 self.output[start:][-2000:]))

    def read_for(self, seconds):
        """Collects whatever arrives within seconds; returns output."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not self._pump(min(left, 0.1)):
                return self.output

    def read_quiet(self, quiet=0.3, timeout=TIMEOUT):
        """Reads until nothing has arrived for quiet seconds, or the other
        side has ended; returns output. Raises Timeout when the output has
        not settled within timeout seconds."""
        deadline = time.monotonic() + timeout
        last = len(self.output)
        calm_since = time.monotonic()
        while time.monotonic() < deadline:
            if not self._pump(0.05):
                return self.output
            if len(self.output) != last:
                last = len(self.output)
                calm_since = time.monotonic()
            elif time.monotonic() - calm_since >= quiet:
                return self.output
        raise Timeout("read_quiet: the output did not settle: %r" % self.output[-2000:])

    def read_to_end(self, timeout=TIMEOUT):
        """Reads until the other side ends; returns output. Raises Timeout
        when it has not ended within timeout seconds."""
        deadline = time.monotonic() + timeout
        while self._pump(min(deadline - time.monotonic(), 0.1)):
            if time.monotonic() > deadline:
                raise Timeout("read_to_end: the other side did not end; received: %r"
                              % self.output[-2000:])
        return self.output


class Pipe(Channel):
    """The reading end of a pipe a program writes to, and the writing end
    of one it reads, if given. Closing it closes both."""

    def __init__(self, read_fd, write_fd=None):
        super().__init__()
        self.read_fd = read_fd
        self.write_fd = write_fd
        os.set_blocking(read_fd, False)

    def _fileno(self):
        return self.read_fd

    def _receive(self):
        return os.read(self.read_fd, 65536)

    def _transmit(self, data):
        if self.write_fd is None:
            raise RuntimeError("this pipe has no writing end")
        # The writing end stays blocking (a test may write to it itself):
        # only what a pipe with room takes without waiting.
        _, writable, _ = select.select([], [self.write_fd], [], 0)
        if not writable:
            raise BlockingIOError
        return os.write(self.write_fd, data[:select.PIPE_BUF])

    def close_input(self):
        """Closes the writing end: the program's input ends."""
        if self.write_fd is not None:
            os.close(self.write_fd)
            self.write_fd = None

    def close(self):
        self.close_input()
        if self.read_fd is not None:
            os.close(self.read_fd)
            self.read_fd = None
