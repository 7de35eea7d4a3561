#!/usr/bin/env python3
"""Many consultations at once, through the socket service and over pipes:
a hostile mix, memory per consultation, CPU while they all wait, and the
reply time that active clients see while the rest wait. Run by hand (not in
./check); the figures and how to read them are in docs/PERFORMANCE.md,
"Serving many".

    bench/serve.py                      the hostile mix (500 at once), then
                                        10,000 over the socket service, then
                                        1000 and 3000 over pipes
    bench/serve.py --sockets 2000 --pipes 1000 --idle-seconds 5    a quicker look
    bench/serve.py --sockets 0 --pipes ""                          the mix alone
    bench/serve.py --vorna build/release/vorna

Without --vorna it builds vorna in Release (build/bench, as scripts/bench.sh
does). The socket service is systemd-socket-activate --inetd -a on 127.0.0.1,
running vorna with the options of contrib/vorna@.service, as systemd would.
One client process drives every connection through one epoll loop, each as
a person would: it waits for the title, presses a key, waits for the name
prompt, gives a name and waits for the doctor's question. Then:

  - CPU while waiting: user and system ticks (/proc/PID/stat) and the
    scheduler's own nanoseconds (/proc/PID/schedstat) of every consultation
    over --idle-seconds, all of them waiting for a line; the same again with
    all of them on the title screen, where a timed wait polls;
  - memory: the proportional set size of each consultation
    (/proc/PID/smaps_rollup), and what the machine's available memory fell by,
    kernel included, divided by the number of consultations;
  - reply time: --active clients each type a line every 50 to 150 ms for
    --turns turns, while the rest wait; the time from sending a line to the
    last byte of its reply's row.

The hostile mix: --mix connections at once (500) with --mix-idle as the
idle timeout (5 s), a --hostile-share of them (a tenth) hostile in four
kinds, driven by a second client process: one that never reads (a key, a
name, then 2 MB without a newline, reading nothing, its receive buffer
4 KiB), one that gives its name and dribbles a NUL every 2 s, one that opens
and idles, and one that gives its name and sends 2 MB without a newline,
reading what comes back. Each must end within the idle timeout plus a
second of its last key (of its connection, for the one that never reads or
sends anything). The honest ones each hold a whole consultation, --mix-turns
lines 50 to 150 ms apart and then bye, to the farewell; their reply times
are those asked for while hostile connections were open, and the memory of
every consultation is taken once all the honest ones are talking.

The open-files limit is raised here (each connection is a descriptor); as
root the hard limit too.
"""

import argparse
import heapq
import json
import os
import random
import re
import resource
import select
import selectors
import socket
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests"))
from harness import serve  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")
INTRO_END = b"what is bothering you?\n"


def Say(*words):
    print(*words, file=sys.stderr, flush=True)


def BuildVorna():
    build = os.path.join(ROOT, "build", "bench")
    subprocess.run([os.path.join(ROOT, "scripts", "deps.sh"), "bench", "systemd"], check=True)
    subprocess.run([os.path.join(ROOT, "scripts", "build-release.sh"), build, "-DVORNA_BENCH=ON",
                    "vorna"], check=True)
    return os.path.join(build, "vorna")


def RaiseOpenFiles(want):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft >= want:
        return
    if hard < want:
        if os.geteuid() != 0:
            sys.exit("need %d open files, and the hard limit is %d: raise it (ulimit -Hn) or run "
                     "as root" % (want, hard))
        hard = want
    resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))


def Lines():
    """Lines from the engine benchmark's corpus that are echoed as typed and
    fit on a row: letters, digits, blanks and plain punctuation."""
    plain = re.compile(r"[A-Za-z0-9 ,.'?!]{1,70}")
    with open(os.path.join(HERE, "corpus.txt")) as f:
        lines = [line.rstrip("\n") for line in f]
    return [line.encode() for line in lines
            if plain.fullmatch(line) and not line.lower().startswith("bye")]


# --- what the processes cost -----------------------------------------------------

def Cpu(pids):
    """Sums of (clock ticks, scheduler nanoseconds) over pids."""
    ticks = ns = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid, "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()
            with open("/proc/%d/schedstat" % pid, "rb") as f:
                ns += int(f.read().split()[0])
        except OSError:
            continue
        ticks += int(fields[11]) + int(fields[12])
    return ticks, ns


def Pss(pids):
    """The proportional set sizes of pids, in KiB."""
    sizes = []
    for pid in pids:
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        sizes.append(int(line.split()[1]))
                        break
        except OSError:
            pass
    return sizes


def Available():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1])
    return 0


def IdleCpu(pids, seconds):
    """What pids spent on the CPU while nothing was asked of them."""
    before, began = Cpu(pids), time.monotonic()
    time.sleep(seconds)
    after, elapsed = Cpu(pids), time.monotonic() - began
    ticks, ns = after[0] - before[0], after[1] - before[1]
    return {"ticks": ticks, "cpu_ms": ns / 1e6, "seconds": elapsed,
            "share_of_a_core": ns / 1e9 / elapsed,
            "us_per_consultation_second": ns / 1e3 / elapsed / max(len(pids), 1)}


def Memory(pids, available_before):
    sizes = Pss(pids)
    fell = available_before - Available()
    return {"count": len(sizes), "pss_mean_kib": statistics.mean(sizes),
            "pss_median_kib": statistics.median(sizes), "pss_max_kib": max(sizes),
            "pss_total_mib": sum(sizes) / 1024,
            "available_fell_kib_each": fell / max(len(pids), 1)}


def Children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


# --- the clients -------------------------------------------------------------------

def PatientName(i):
    """The ith of 676 names, Pataa to Patzz: each client's own."""
    return b"Pat" + bytes([97 + i // 26 % 26, 97 + i % 26])


class Conn:
    __slots__ = ("sock", "data", "state", "name", "want", "sent", "turns", "due")

    def __init__(self, sock, name):
        self.sock, self.name = sock, name
        self.data = b""
        self.state = "title"
        self.want = serve.TITLE_PROMPT
        self.sent = 0.0
        self.turns = 0
        self.due = None


class Clients:
    """Every connection in one epoll loop."""

    def __init__(self, port):
        self.port = port
        self.sel = selectors.DefaultSelector()
        self.conns = []
        self.waiting = 0  # connections not yet at the doctor's question
        self.latencies = []
        self.failed = []

    def Connect(self, name):
        s = socket.socket()
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.connect(("127.0.0.1", self.port))
        s.setblocking(False)
        c = Conn(s, name)
        self.sel.register(s, selectors.EVENT_READ, c)
        self.conns.append(c)
        self.waiting += 1

    def Send(self, c, data):
        c.sock.sendall(data)  # small: the socket buffer takes it whole

    def Step(self, timeout):
        for key, _ in self.sel.select(timeout):
            c = key.data
            try:
                chunk = c.sock.recv(65536)
            except (BlockingIOError, InterruptedError):
                continue
            except OSError as e:
                chunk, c.state = b"", "failed: %s" % e
            now = time.perf_counter()
            if not chunk:
                self.sel.unregister(c.sock)
                if not c.state.startswith("failed"):
                    c.state = "closed in %s: %r" % (c.state, c.data[-200:])
                self.failed.append(c)
                continue
            c.data += chunk
            self.Advance(c, now)

    def Advance(self, c, now):
        if c.want is None:
            return
        if isinstance(c.want, re.Pattern):
            found = c.want.search(c.data) is not None
        else:
            found = c.want in c.data
        if not found:
            return
        c.data = b""
        if c.state == "title":
            c.state, c.want = "name", serve.NAME_PROMPT
            self.Send(c, b"x")
        elif c.state == "name":
            c.state, c.want = "intro", INTRO_END
            self.Send(c, c.name + b"\n")
        elif c.state == "intro":
            c.state, c.want = "idle", None
            self.waiting -= 1
        elif c.state == "turn":
            self.latencies.append(now - c.sent)
            c.turns += 1
            c.state, c.want = "think", None
            c.due = time.monotonic() + random.uniform(0.05, 0.15)

    def Pump(self, until, timeout):
        """Runs the loop until until() holds; raises after timeout seconds."""
        deadline = time.monotonic() + timeout
        while not until():
            if time.monotonic() > deadline:
                raise TimeoutError("stalled: %d connections still waiting, %d failed"
                                   % (self.waiting, len(self.failed)))
            self.Step(0.05)
            if self.failed:
                raise RuntimeError("a consultation failed: " + self.failed[0].state)


def Titles(clients):
    return sum(1 for c in clients.conns if c.state == "title")


def ConnectAll(clients, count, names, at_most_starting=200, timeout=600):
    """Opens count connections, with at most at_most_starting of them at once
    on their way to where the clients' Advance leaves them."""
    deadline = time.monotonic() + timeout
    while len(clients.conns) < count:
        while len(clients.conns) < count and clients.waiting < at_most_starting:
            clients.Connect(names[len(clients.conns) % len(names)])
        clients.Step(0.01)
        if clients.failed:
            raise RuntimeError("a consultation failed: " + clients.failed[0].state)
        if time.monotonic() > deadline:
            raise TimeoutError("connecting took too long")
    clients.Pump(lambda: clients.waiting == 0, timeout)


def ReplyTimes(clients, active, turns, lines):
    """active clients type turns lines each, 50 to 150 ms apart."""
    chosen = clients.conns[:active]
    now = time.monotonic()
    for i, c in enumerate(chosen):
        c.state, c.due = "think", now + random.uniform(0, 0.1)
        c.turns = 0
    clients.latencies = []
    while any(c.turns < turns for c in chosen):
        now = time.monotonic()
        for i, c in enumerate(chosen):
            if c.state == "think" and c.turns < turns and now >= c.due:
                line = lines[(i * 7 + c.turns) % len(lines)]
                c.state, c.want = "turn", serve.reply_after(line)
                c.data = b""
                c.sent = time.perf_counter()
                clients.Send(c, line + b"\n")
        clients.Step(0.002)
        if clients.failed:
            raise RuntimeError("a consultation failed: " + clients.failed[0].state)
    return ReplyFigures(clients.latencies)


def ReplyFigures(latencies):
    """The reply times (in seconds) as the report gives them: how many, the
    median, the 90th and 99th percentiles and the longest, in ms (NaN for
    none)."""
    ms = sorted(t * 1000 for t in latencies)

    def At(q):
        return ms[min(len(ms) - 1, int(q * len(ms)))] if ms else float("nan")

    return {"replies": len(ms), "p50_ms": At(0.50), "p90_ms": At(0.90), "p99_ms": At(0.99),
            "max_ms": ms[-1] if ms else float("nan")}


def OverSockets(vorna, count, active, turns, idle_seconds, lines, lang):
    Say("socket service: %d consultations, LANG=%s..." % (count, lang))
    names = [PatientName(i) for i in range(676)]
    available = Available()
    with serve.SocketService(vorna, serve.service_arguments(), env={"LANG": lang}) as service:
        clients = Clients(service.port)
        began = time.monotonic()
        # First all of them on the title screen, holding back the key.
        hold = [True]
        original = clients.Advance

        def Holding(c, now):
            if hold[0] and c.state == "title" and serve.TITLE_PROMPT in c.data:
                c.state = "held"
                clients.waiting -= 1
                return
            original(c, now)

        clients.Advance = Holding
        ConnectAll(clients, count, names)
        connected = time.monotonic() - began
        pids = Children(service.process.pid)
        Say("  %d on the title screen after %.1f s; %d s of waiting..." % (len(pids), connected,
                                                                          idle_seconds))
        title_cpu = IdleCpu(pids, idle_seconds)
        title_memory = Memory(pids, available)
        # Then each presses its key and gives its name.
        hold[0] = False
        for c in clients.conns:
            c.state, c.data = "name", b""
            c.want = serve.NAME_PROMPT
            clients.waiting += 1
            clients.Send(c, b"x")
        clients.Pump(lambda: clients.waiting == 0, 600)
        Say("  all waiting for a line; %d s of waiting..." % idle_seconds)
        time.sleep(1)
        idle_cpu = IdleCpu(pids, idle_seconds)
        memory = Memory(pids, available)
        Say("  %d active clients, %d turns each..." % (active, turns))
        replies = ReplyTimes(clients, active, turns, lines)
        listener = Pss([service.process.pid])
        for c in clients.conns:
            c.sock.close()
    return {"count": count, "lang": lang, "connect_seconds": connected, "title_cpu": title_cpu,
            "title_memory": title_memory, "idle_cpu": idle_cpu, "memory": memory,
            "replies": replies, "listener_pss_kib": listener[0] if listener else None}


def OverPipes(vorna, count, idle_seconds, lang):
    Say("pipes: %d consultations, LANG=%s..." % (count, lang))
    available = Available()
    sel = selectors.DefaultSelector()
    procs = []
    for i in range(count):
        p = subprocess.Popen([vorna] + serve.service_arguments(), stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, env={"PATH": "/usr/bin:/bin", "LANG": lang})
        os.set_blocking(p.stdout.fileno(), False)
        p.stdin.write(b"x" + b"Pat\n")
        p.stdin.flush()
        sel.register(p.stdout, selectors.EVENT_READ, [p, b""])
        procs.append(p)
    left = count
    deadline = time.monotonic() + 600
    while left:
        if time.monotonic() > deadline:
            raise TimeoutError("%d consultations over pipes never asked their question" % left)
        for key, _ in sel.select(0.1):
            p, data = key.data
            chunk = os.read(key.fd, 65536)
            if not chunk:
                raise RuntimeError("a consultation over pipes ended: %r" % data[-200:])
            key.data[1] = data + chunk
            if INTRO_END in key.data[1]:
                sel.unregister(key.fileobj)
                left -= 1
    pids = [p.pid for p in procs]
    time.sleep(1)
    idle_cpu = IdleCpu(pids, idle_seconds)
    memory = Memory(pids, available)
    for p in procs:
        p.stdin.close()
    for p in procs:
        p.wait(60)
        p.stdout.close()
    return {"count": count, "lang": lang, "idle_cpu": idle_cpu, "memory": memory}


# --- a hostile mix --------------------------------------------------------------

HOSTILE_KINDS = ("never reads", "dribbles NULs", "opens and idles", "megabytes, no newline")
FAREWELL = re.compile(rb"forward the bill\.\n\n\n===>  HALT called\n")


class Mixed:
    """One connection of the hostile mix: honest (a whole consultation, to
    the farewell) or one of HOSTILE_KINDS."""
    __slots__ = ("sock", "kind", "name", "state", "data", "want", "sent_at", "turns",
                 "pending", "since", "ended", "farewell")

    def __init__(self, sock, kind, name):
        self.sock, self.kind, self.name = sock, kind, name
        self.state, self.data, self.want = "title", b"", serve.TITLE_PROMPT
        self.sent_at = None
        self.turns = 0
        self.pending = b""  # bytes still to send
        self.since = None   # when it last did what keeps a consultation alive
        self.ended = None   # when the program closed its connection
        self.farewell = False


class Mix:
    """Connections of the mix in one epoll loop, each as its kind behaves:
    the honest talk (a line every 50 to 150 ms, turns lines, then bye);
    one that never reads sends a key, a name and megabytes without reading
    a byte; one that dribbles NULs gives its name, then sends a NUL every
    2 s; one that opens and idles sends nothing; one that sends megabytes
    without a newline gives its name and sends them, reading what comes."""

    def __init__(self, port, kinds, turns, lines, megabytes):
        self.ep = select.epoll()
        self.conns = {}
        self.timers = []  # (when, sequence, connection): a think time or a NUL due
        self.turns, self.lines = turns, lines
        self.latencies = []
        self.timing = True  # reply times are kept
        self.talking = 0   # honest ones past the doctor's question
        self.on_talking = None  # called once every honest one is
        for i, kind in kinds:
            s = socket.socket()
            if kind == "never reads":
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.connect(("127.0.0.1", port))
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            s.setblocking(False)
            c = Mixed(s, kind, PatientName(i))
            c.since = time.monotonic()
            if kind in ("never reads", "megabytes, no newline"):
                # A view: what is left is taken without copying it.
                c.pending = memoryview(b"x" + c.name + b"\n" + b"a" * (megabytes << 20))
            events = select.EPOLLRDHUP
            events |= select.EPOLLOUT if c.pending else 0
            events |= select.EPOLLIN if kind != "never reads" else 0
            self.ep.register(s.fileno(), events)
            self.conns[s.fileno()] = c
        self.open = len(self.conns)
        self.honest = sum(1 for c in self.conns.values() if c.kind == "honest")

    def Closed(self, c, now):
        c.ended = now
        self.open -= 1
        self.ep.unregister(c.sock.fileno())

    def Later(self, c, seconds):
        heapq.heappush(self.timers, (time.monotonic() + seconds, id(c), c))

    def Due(self, c):
        """c's think time or its NUL's wait is over."""
        if c.ended is not None:
            return
        if c.kind == "dribbles NULs":
            try:
                c.sock.send(b"\0")
            except OSError:
                pass
            self.Later(c, 2)
        elif c.turns == self.turns:
            c.state, c.want = "bye", FAREWELL
            c.sock.sendall(b"bye\n")
        else:
            line = self.lines[(sum(c.name) + c.turns) % len(self.lines)]
            c.state, c.want = "turn", serve.reply_after(line)
            c.sent_at = time.perf_counter() if self.timing else None
            c.sock.sendall(line + b"\n")  # small: the socket buffer takes it whole

    def Event(self, c, events, now):
        if events & select.EPOLLOUT and c.pending:
            try:
                c.pending = c.pending[c.sock.send(c.pending[:1 << 16]):]
                if c.kind != "never reads":
                    c.since = now  # its keys
            except BlockingIOError:
                pass
            except OSError:
                self.Closed(c, now)
                return
            if not c.pending:
                self.ep.modify(c.sock.fileno(), select.EPOLLRDHUP |
                               (select.EPOLLIN if c.kind != "never reads" else 0))
            return
        if c.kind == "never reads":
            if events & (select.EPOLLRDHUP | select.EPOLLHUP | select.EPOLLERR):
                self.Closed(c, now)
            return
        try:
            chunk = c.sock.recv(1 << 16)
        except BlockingIOError:
            return
        except OSError:
            chunk = b""
        if not chunk:
            self.Closed(c, now)
            return
        if c.kind not in ("honest", "dribbles NULs"):
            return  # read and dropped
        c.data += chunk
        if c.want is None or not (c.want.search(c.data) if isinstance(c.want, re.Pattern)
                                  else c.want in c.data):
            return
        c.data = b""
        if c.state == "title":
            c.state, c.want = "name", serve.NAME_PROMPT
            c.sock.sendall(b"x")
        elif c.state == "name":
            c.state, c.want = "intro", INTRO_END
            c.sock.sendall(c.name + b"\n")
            c.since = now  # its last key, for one that dribbles NULs after it
        elif c.state == "intro" and c.kind == "dribbles NULs":
            c.state, c.want = "dribble", None
            self.Later(c, 2)
        elif c.state == "intro":
            c.state, c.want = "think", None
            self.Later(c, random.uniform(0.05, 0.15))
            self.talking += 1
            if self.talking == self.honest and self.on_talking:
                self.on_talking()
        elif c.state == "turn":
            if c.sent_at is not None:
                self.latencies.append(time.perf_counter() - c.sent_at)
            c.turns += 1
            c.state, c.want = "think", None
            self.Later(c, random.uniform(0.05, 0.15))
        elif c.state == "bye":
            c.farewell, c.state, c.want = True, "done", None

    def Run(self, timeout, also=None):
        """Until every connection is closed; also: (descriptor, called when it
        is readable)."""
        if also:
            self.ep.register(also[0], select.EPOLLIN)
        deadline = time.monotonic() + timeout
        while self.open:
            now = time.monotonic()
            if now > deadline:
                raise TimeoutError("the mix never ended: %s" % sorted(
                    {c.kind + " in " + c.state for c in self.conns.values() if c.ended is None}))
            while self.timers and self.timers[0][0] <= now:
                self.Due(heapq.heappop(self.timers)[2])
            wait = max(0.0, min(self.timers[0][0] - now, 0.05)) if self.timers else 0.05
            for fd, events in self.ep.poll(wait):
                if also and fd == also[0]:
                    self.ep.unregister(fd)
                    also[1]()
                    also = None
                    continue
                self.Event(self.conns[fd], events, time.monotonic())


def HostileMix(vorna, count, share, idle, turns, lines, lang, megabytes=2):
    """count connections at once, share of them hostile, with
    --idle-timeout idle. Each hostile one must end within idle + 1 s of
    what it last did that a consultation counts: its last key, or for one
    that never reads, its connection (its output was never taken). Each
    honest one holds a whole consultation, turns lines, to the farewell;
    its reply times are those of the replies asked for while hostile
    connections were still open. The hostile connections are driven by a
    process of their own, as they would come from other machines, so that
    the honest clients' loop times the program and not the hostile traffic."""
    hostile = int(count * share)
    Say("hostile mix: %d connections, %d hostile, --idle-timeout %d..." % (count, hostile, idle))
    arguments = serve.with_idle_timeout(serve.service_arguments(), idle)
    available = Available()
    kinds = ["honest"] * (count - hostile) + [HOSTILE_KINDS[i % 4] for i in range(hostile)]
    random.shuffle(kinds)
    numbered = list(enumerate(kinds))
    with serve.SocketService(vorna, arguments, env={"LANG": lang}) as service:
        results, done = os.pipe()
        began = time.monotonic()
        child = os.fork()
        if child == 0:  # the hostile clients
            try:
                mix = Mix(service.port, [k for k in numbered if k[1] != "honest"], turns, lines,
                          megabytes)
                mix.Run(idle + 120)
                late = {kind: [c.ended - c.since - idle for c in mix.conns.values()
                               if c.kind == kind] for kind in HOSTILE_KINDS}
                os.write(done, json.dumps(late).encode())
            finally:
                os._exit(0)
        os.close(done)
        mix = Mix(service.port, [k for k in numbered if k[1] == "honest"], turns, lines,
                  megabytes)
        connected = time.monotonic() - began
        memory = []
        mix.on_talking = lambda: memory.append(Memory(Children(service.process.pid), available))

        def HostileGone():
            mix.timing = False

        mix.Run(idle + 120, also=(results, HostileGone))
        honest_seconds = time.monotonic() - began
        report = b""
        while True:
            chunk = os.read(results, 65536)
            if not chunk:
                break
            report += chunk
        os.close(results)
        os.waitpid(child, 0)
        ended = time.monotonic() - began
    if not report:
        raise RuntimeError("the hostile clients failed")
    late = json.loads(report)
    return {"mix": True, "count": count, "hostile": hostile, "idle": idle, "lang": lang,
            "megabytes": megabytes, "connect_seconds": connected, "seconds": ended,
            "honest_seconds": honest_seconds,
            "kinds": {kind: {"count": len(v), "most_over_ms": max(v) * 1000 if v else None,
                             "least_over_ms": min(v) * 1000 if v else None}
                      for kind, v in late.items()},
            "honest": mix.honest,
            "completed": sum(1 for c in mix.conns.values() if c.farewell),
            "memory": memory[0] if memory else None,
            "replies": ReplyFigures(mix.latencies)}


def Print(results):
    def Cpu(c):
        return ("%d ticks, %.1f ms on the CPU in %.1f s (%.4f%% of one core, %.3f us per "
                "consultation-second)" % (c["ticks"], c["cpu_ms"], c["seconds"],
                                          100 * c["share_of_a_core"],
                                          c["us_per_consultation_second"]))

    def Mem(m):
        return ("PSS %.0f KiB mean, %.0f median, %.0f max (%.0f MiB in all); available memory "
                "fell %.0f KiB per consultation" % (m["pss_mean_kib"], m["pss_median_kib"],
                                                    m["pss_max_kib"], m["pss_total_mib"],
                                                    m["available_fell_kib_each"]))

    for r in results:
        if "mix" in r:
            print("hostile mix, %d connections at once (%d hostile), --idle-timeout %d, LANG=%s "
                  "(connected in %.1f s, all ended in %.1f s):"
                  % (r["count"], r["hostile"], r["idle"], r["lang"], r["connect_seconds"],
                     r["seconds"]))
            for kind, k in [(kind, k) for kind, k in r["kinds"].items() if k["count"]]:
                print("  %s: %d, each ended %.0f to %.0f ms after the idle timeout"
                      % (kind, k["count"], k["least_over_ms"], k["most_over_ms"]))
            print("  honest: %d of %d held a whole consultation to the farewell"
                  % (r["completed"], r["honest"]))
            if r["memory"]:
                print("  with all of them there: " + Mem(r["memory"]))
            q = r["replies"]
            print("  reply time for the honest, %d replies: %.2f ms median, %.2f ms at 90%%, "
                  "%.2f ms at 99%%, %.2f ms at most" % (q["replies"], q["p50_ms"], q["p90_ms"],
                                                       q["p99_ms"], q["max_ms"]))
            continue
        if "replies" in r:
            print("socket service, %d consultations, LANG=%s (connected in %.1f s):"
                  % (r["count"], r["lang"], r["connect_seconds"]))
            print("  waiting for a line: " + Mem(r["memory"]))
            print("  waiting for a line: " + Cpu(r["idle_cpu"]))
            print("  on the title screen: " + Mem(r["title_memory"]))
            print("  on the title screen: " + Cpu(r["title_cpu"]))
            q = r["replies"]
            print("  reply time, %d replies: %.2f ms median, %.2f ms at 90%%, %.2f ms at 99%%, "
                  "%.2f ms at most" % (q["replies"], q["p50_ms"], q["p90_ms"], q["p99_ms"],
                                       q["max_ms"]))
            print("  the listener (systemd-socket-activate): PSS %s KiB" % r["listener_pss_kib"])
        else:
            print("pipes, %d consultations, LANG=%s, waiting for a line:" % (r["count"], r["lang"]))
            print("  " + Mem(r["memory"]))
            print("  " + Cpu(r["idle_cpu"]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--vorna", help="the program (default: build it in build/bench)")
    ap.add_argument("--sockets", type=int, default=10000, help="consultations over the socket "
                    "service (0: none)")
    ap.add_argument("--pipes", default="1000,3000", help="counts over pipes, comma-separated")
    ap.add_argument("--active", type=int, default=100)
    ap.add_argument("--turns", type=int, default=50)
    ap.add_argument("--idle-seconds", type=float, default=10)
    ap.add_argument("--lang", default="C.UTF-8", help="the locale the consultations get, as "
                    "systemd gives a service the system's LANG (default C.UTF-8; C costs less)")
    ap.add_argument("--mix", type=int, default=500, help="connections at once in the hostile "
                    "mix (0: none)")
    ap.add_argument("--hostile-share", type=float, default=0.1)
    ap.add_argument("--mix-idle", type=int, default=5, help="the mix's --idle-timeout, seconds")
    ap.add_argument("--mix-turns", type=int, default=20, help="lines each honest client types")
    args = ap.parse_args()
    vorna = os.path.abspath(args.vorna) if args.vorna else BuildVorna()
    pipes = [int(n) for n in args.pipes.split(",") if n]
    RaiseOpenFiles(max([args.sockets, args.mix] + [2 * n for n in pipes]) + 1024)
    random.seed(1)
    results = []
    if args.mix:
        results.append(HostileMix(vorna, args.mix, args.hostile_share, args.mix_idle,
                                  args.mix_turns, Lines(), args.lang))
    if args.sockets:
        results.append(OverSockets(vorna, args.sockets, args.active, args.turns,
                                   args.idle_seconds, Lines(), args.lang))
    for n in pipes:
        results.append(OverPipes(vorna, n, args.idle_seconds, args.lang))
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print("vorna: %s; %d cores; load average %s" % (vorna, os.cpu_count(), " ".join(load)))
    Print(results)


if __name__ == "__main__":
    main()
