"""Consultations served by existing servers, for tests and the benchmark: the
socket service under systemd-socket-activate (one vorna per connection,
inetd style, as contrib/vorna@.service runs it), clients that talk to it over
TCP, and the command lines the files in contrib/ give.

    from harness import serve
    with serve.SocketService(vorna, serve.service_arguments()) as service:
        with serve.Client(service.port) as c:
            c.go_in(b"Ann")             # the title, the name, the question
            c.send(b"i am sad\n")
            ...
        service.wait_for_statuses(1)   # [2] after a farewell

Every wait has a timeout; closing a service kills its listener and every
consultation it started.
"""

import contextlib
import ctypes
import os
import pwd
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time

from harness import process
from harness.channel import TIMEOUT, Channel, Timeout  # noqa: F401
from harness.screens import HALT_REPORT as HALT, WARNING_REPORT as WARNING  # noqa: F401

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTRIB = os.path.join(ROOT, "contrib")
SERVICE_UNIT = os.path.join(CONTRIB, "vorna@.service")
SOCKET_UNIT = os.path.join(CONTRIB, "vorna.socket")
TELNET_SERVICE_UNIT = os.path.join(CONTRIB, "vorna-telnet@.service")
TELNET_SOCKET_UNIT = os.path.join(CONTRIB, "vorna-telnet.socket")
SSHD_SNIPPET = os.path.join(CONTRIB, "sshd-vorna.conf")

TITLE_PROMPT = b"Hit any key to go."
NAME_PROMPT = b"Now then, what is your first name?  "


PR_SET_PDEATHSIG = 1


def _die_with_parent():
    """In a server's child before exec: it is killed when this process ends,
    however that happens (a test killed at its timeout too). The server's own
    children end when their connections close, which this process's end does."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


# --- contrib/ ------------------------------------------------------------------

def unit_setting(path, key):
    """The value of the last `key=` line of a unit file."""
    value = None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith(key + "="):
                value = line[len(key) + 1:]
    if value is None:
        raise AssertionError("%s has no %s=" % (path, key))
    return value


def service_arguments(unit=SERVICE_UNIT):
    """The options contrib/vorna@.service (or another service unit) gives the
    program: its ExecStart without the program."""
    return unit_setting(unit, "ExecStart").split()[1:]


def with_idle_timeout(arguments, seconds):
    """arguments with the idle timeout they give replaced by seconds."""
    i = arguments.index("--idle-timeout")
    return arguments[:i + 1] + [str(seconds)] + arguments[i + 2:]


def sshd_force_command():
    """The words of the ForceCommand in contrib/sshd-vorna.conf."""
    with open(SSHD_SNIPPET) as f:
        for line in f:
            words = line.split()
            if words and words[0] == "ForceCommand":
                return words[1:]
    raise AssertionError("%s has no ForceCommand" % SSHD_SNIPPET)


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on at the moment."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def sanitizer_environment():
    """The sanitizer settings of this environment, to hand on to a program
    whose server does not pass the environment through."""
    return {k: v for k, v in os.environ.items()
            if k.endswith("SAN_OPTIONS") or k == "ASAN_SYMBOLIZER_PATH"}


# --- the socket service --------------------------------------------------------

class SocketService:
    """systemd-socket-activate --inetd -a on 127.0.0.1: every connection gets
    its own vorna, the connection its standard input and output. What the
    listener logs (each child started and each status) is kept in a file."""

    def __init__(self, binary, args=(), env=None, attempts=5):
        tool = shutil.which("systemd-socket-activate")
        if tool is None:
            raise RuntimeError("these tests need systemd-socket-activate "
                               "(scripts/deps.sh systemd installs it)")
        self.dir = tempfile.mkdtemp(prefix="vs")
        self.log_path = os.path.join(self.dir, "log")
        self.process = None
        settings = dict(sanitizer_environment())
        settings.update(env or {})
        setenv = []
        for k, v in sorted(settings.items()):
            setenv += ["-E", "%s=%s" % (k, v)]
        # A port that was free a moment ago may be taken before the listener
        # binds it (by another test's client); then try another.
        for _ in range(attempts):
            self.port = free_port()
            command = [tool, "--inetd", "-a", "-l", "127.0.0.1:%d" % self.port] + setenv + \
                ["--", binary] + list(args)
            with open(self.log_path, "wb") as log:
                self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                                stdout=log, stderr=log, start_new_session=True,
                                                preexec_fn=_die_with_parent)
            if self._listening():
                return
            self._stop()
        self.close()
        raise RuntimeError("systemd-socket-activate did not listen:\n" + self.log())

    def _listening(self):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if "Listening on" in self.log():
                return True
            if self.process.poll() is not None:
                return False
            time.sleep(0.01)
        return False

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def statuses(self):
        """The exit statuses of the consultations that have ended, in order."""
        return [int(s) for s in re.findall(r"Child \d+ died with code (-?\d+)", self.log())]

    def children(self):
        """The process ids of the consultations started so far."""
        return [int(p) for p in re.findall(r"Spawned .* as PID (\d+)", self.log())]

    def wait_for_statuses(self, count, timeout=TIMEOUT):
        """Waits until count consultations have ended; returns their statuses."""
        deadline = time.monotonic() + timeout
        while len(self.statuses()) < count:
            if time.monotonic() > deadline:
                raise Timeout("%d of %d consultations ended; the listener logged:\n%s"
                              % (len(self.statuses()), count, self.log()))
            time.sleep(0.02)
        return self.statuses()

    def _stop(self):
        if self.process is not None and self.process.poll() is None:
            try:  # the listener and every consultation it started
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.process is not None:
            self.process.wait(10)
        self.process = None

    def close(self):
        self._stop()
        if self.dir is not None:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


# --- a client --------------------------------------------------------------------

class Client(Channel):
    """One TCP connection, a harness.channel.Channel: everything received is
    kept in output."""

    def __init__(self, port, host="127.0.0.1", receive_buffer=None):
        """receive_buffer: the socket's receive buffer in bytes, set before
        it connects (small: the program's output fills it soon)."""
        super().__init__()
        self.opened = time.monotonic()  # before the connection, and so the program
        self.sock = socket.socket()
        if receive_buffer is not None:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.settimeout(TIMEOUT)
        self.sock.connect((host, port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.sock.setblocking(False)

    def _fileno(self):
        return None if self.sock is None else self.sock.fileno()

    def _receive(self):
        try:
            return self.sock.recv(65536)
        except ConnectionResetError:
            return b""

    def _transmit(self, data):
        return self.sock.send(data)

    def to_name_prompt(self):
        """Sends the title screen's key once its prompt has come; returns once
        the name is asked for."""
        self.read_until(TITLE_PROMPT)
        self.send(b"x")
        self.read_until(NAME_PROMPT)

    def go_in(self, name=b"Ann"):
        """To the name prompt, and the name given; returns once the doctor has
        asked what is bothering the patient, the line editor waiting."""
        self.to_name_prompt()
        self.send(name + b"\n")
        self.read_until(b"bothering you?\n")

    def send_what_it_takes(self, data, stuck=0.5, timeout=TIMEOUT):
        """Sends data without ever reading, until it is all sent or the other
        side has taken nothing for stuck seconds; returns (bytes sent, when
        the last of them went)."""
        sent, last = 0, time.monotonic()
        deadline = last + timeout
        while sent < len(data) and time.monotonic() - last < stuck:
            if time.monotonic() > deadline:
                raise Timeout("send_what_it_takes: still taking after %.0f s" % timeout)
            try:
                sent += self.sock.send(data[sent:sent + 65536])
                last = time.monotonic()
            except BlockingIOError:
                select.select([], [self.sock], [], 0.05)
            except (BrokenPipeError, ConnectionResetError):
                break
        return sent, last

    def close(self, reset=False):
        if self.sock is not None:
            if reset:  # an abortive close: the other side sees a reset
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.sock.close()
            self.sock = None


def reply_after(line):
    """A regex for a typed line's echo, the empty line and the reply after it,
    up to the line end that leaves the cursor waiting for the next line."""
    return re.compile(re.escape(line) + rb"\n\n([^\n]+)\n")


def farewell(name):
    return (b"bye\n\nOkay, " + name + b". It's been nice talking to you and I'll forward "
            b"the bill.\n\n" + HALT)


# --- sshd ----------------------------------------------------------------------

class SshServer:
    """Debian's sshd on 127.0.0.1 with a throwaway host key, user and client
    key: the user gets the Match block of contrib/sshd-vorna.conf, with its
    ForceCommand running a copy of binary. Needs root (to add the user and to
    run sshd); raises CannotServe where that cannot be done.

        with serve.SshServer(vorna) as sshd:
            subprocess.run(sshd.ssh_command("-T"), input=b"x\\nAnn\\nbye\\n", ...)
    """

    class CannotServe(Exception):
        pass

    def __init__(self, binary, attempts=5):
        # sshd runs itself again for each connection, so it wants its full path.
        where = "/usr/sbin:/sbin:/usr/local/sbin:" + os.environ.get("PATH", "/usr/bin:/bin")
        self.sshd = shutil.which("sshd", path=where)
        if self.sshd is None:
            raise RuntimeError("these tests need sshd (scripts/deps.sh openssh-server)")
        self.useradd = shutil.which("useradd", path=where)
        self.userdel = shutil.which("userdel", path=where)
        if os.geteuid() != 0:
            raise self.CannotServe("adding the throwaway user and running sshd need root")
        if self.useradd is None or self.userdel is None:
            raise self.CannotServe("there is no useradd or userdel to add the throwaway user")
        self._remove_stale_users()
        self.arguments = None  # the program's options: the snippet's
        self.user = "vorna-test-%d" % os.getpid()
        self.dir = tempfile.mkdtemp(prefix="vh")
        self.process = None
        self.user_added = False
        try:
            self._prepare(binary)
            for _ in range(attempts):
                self.port = free_port()
                if self._start():
                    return
            raise RuntimeError("sshd did not listen:\n" + self.log())
        except BaseException:
            self.close()
            raise

    COMMENT = "vorna test user, safe to remove"

    def _path(self, name):
        return os.path.join(self.dir, name)

    def _remove_stale_users(self):
        """The users of earlier runs that were killed before they could
        remove them (their process is gone)."""
        for entry in pwd.getpwall():
            m = re.fullmatch(r"vorna-test-(\d+)", entry.pw_name)
            if m and entry.pw_gecos == self.COMMENT and not os.path.exists("/proc/" + m.group(1)):
                subprocess.run([self.userdel, entry.pw_name], capture_output=True,
                               timeout=TIMEOUT, check=False)

    def _prepare(self, binary):
        # The user reads its authorized keys and runs the program from here.
        os.chmod(self.dir, 0o755)
        self.program = self._path("vorna")
        shutil.copy(binary, self.program)
        os.chmod(self.program, 0o755)
        for key in ("host_key", "client_key"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", key,
                            "-f", self._path(key)], check=True, timeout=TIMEOUT)
        shutil.copy(self._path("client_key.pub"), self._path("authorized_keys"))
        os.chmod(self._path("authorized_keys"), 0o644)
        # "*": no password can be given, yet the account is not locked, so
        # that a key lets it in.
        r = subprocess.run([self.useradd, "--no-create-home", "--home-dir", self.dir,
                            "--shell", "/bin/sh", "--password", "*",
                            "--comment", self.COMMENT, self.user],
                           capture_output=True, text=True, timeout=TIMEOUT, check=False)
        if r.returncode != 0:
            raise self.CannotServe("useradd could not add the throwaway user %s: %s"
                                   % (self.user, r.stderr.strip()))
        self.user_added = True
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)  # sshd's privilege separation

    def _config(self):
        """The server's settings, then the snippet for the throwaway user."""
        force = sshd_force_command()
        command = [self.program] + (force[1:] if self.arguments is None else self.arguments)
        sanitizers = sanitizer_environment()
        if sanitizers:  # sshd passes no environment through
            command = ["env"] + ["%s=%s" % kv for kv in sorted(sanitizers.items())] + command
        with open(SSHD_SNIPPET) as f:
            snippet = f.read()
        snippet = snippet.replace("Match User vorna\n", "Match User %s\n" % self.user)
        snippet = snippet.replace("ForceCommand " + " ".join(force),
                                  "ForceCommand " + " ".join(command))
        if self.user not in snippet or self.program not in snippet:
            raise AssertionError("%s changed its form: no Match User vorna and ForceCommand "
                                 "line to put the test's user and program in" % SSHD_SNIPPET)
        return "\n".join([
            "Port %d" % self.port,
            "ListenAddress 127.0.0.1",
            "HostKey " + self._path("host_key"),
            "PidFile " + self._path("sshd.pid"),
            "AuthorizedKeysFile " + self._path("authorized_keys"),
            "AllowUsers " + self.user,
            "PermitRootLogin no",
            "UsePAM no",
            "StrictModes no",  # the keys live under /tmp
            "PrintMotd no",
            "PrintLastLog no",
            "LogLevel VERBOSE",
            "", snippet])

    def _start(self):
        with open(self._path("sshd_config"), "w") as f:
            f.write(self._config())
        with open(self._path("known_hosts"), "w") as f, open(self._path("host_key.pub")) as k:
            f.write("[127.0.0.1]:%d %s" % (self.port, k.read()))
        with open(self._path("log"), "wb") as log:
            self.process = subprocess.Popen(
                [self.sshd, "-D", "-e", "-f", self._path("sshd_config")],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True,
                preexec_fn=_die_with_parent)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if "Server listening on 127.0.0.1 port %d" % self.port in self.log():
                return True
            if self.process.poll() is not None:
                self.process = None
                return False
            time.sleep(0.02)
        return False

    def config_path(self):
        """The server's settings file (for sshd -T)."""
        return self._path("sshd_config")

    @contextlib.contextmanager
    def forcing(self, arguments):
        """For the duration, the ForceCommand runs the program with
        arguments instead of the snippet's options (sshd reloads its
        settings, on the same port)."""
        self._reload(arguments)
        try:
            yield self
        finally:
            self._reload(None)

    def _reload(self, arguments):
        self.arguments = arguments
        with open(self._path("sshd_config"), "w") as f:
            f.write(self._config())
        listening = "Server listening on 127.0.0.1 port %d" % self.port
        before = self.log().count(listening)
        os.kill(self.process.pid, signal.SIGHUP)  # sshd -D executes itself again
        deadline = time.monotonic() + TIMEOUT
        while self.log().count(listening) <= before:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("sshd did not listen again:\n" + self.log())
            time.sleep(0.02)

    def consultations(self):
        """The process ids of the consultations running (the program, as the
        throwaway user)."""
        return [pid for pid in self._user_processes()
                if process.argv0(pid) == os.fsencode(self.program)]

    def log(self):
        try:
            with open(self._path("log"), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def ssh_command(self, *options, command=()):
        """An ssh client's command line that logs in as the throwaway user."""
        return ["ssh", "-F", "/dev/null", "-p", str(self.port),
                "-i", self._path("client_key"), "-o", "IdentitiesOnly=yes",
                "-o", "IdentityAgent=none", "-o", "BatchMode=yes",
                "-o", "UserKnownHostsFile=" + self._path("known_hosts"),
                "-o", "GlobalKnownHostsFile=/dev/null", "-o", "StrictHostKeyChecking=yes",
                "-o", "LogLevel=ERROR"] + list(options) + \
            ["%s@127.0.0.1" % self.user] + list(command)

    def _user_processes(self):
        """The processes that run as the throwaway user (its sessions)."""
        try:
            return process.owned_by(pwd.getpwnam(self.user).pw_uid)
        except KeyError:
            return []

    def close(self):
        if self.process is not None:
            try:  # the listener, and the connections it forked
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(10)
            self.process = None
        if self.user_added:
            for pid in self._user_processes():
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            subprocess.run([self.userdel, self.user], capture_output=True, timeout=TIMEOUT,
                           check=False)
            self.user_added = False
        if self.dir is not None:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
