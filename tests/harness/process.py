"""Looking at processes from outside, through /proc (Linux): their state,
their CPU time, the processes below one, and waiting for a state.

Standard library only.
"""

import os
import signal
import time


def _stat(pid):
    """The fields of /proc/pid/stat after the command name (which is in
    parentheses and may hold blanks): state, ppid, pgrp, session, ..."""
    with open("/proc/%d/stat" % pid, "rb") as f:
        stat = f.read()
    return stat[stat.rindex(b")") + 2:].split()


def state(pid):
    """The state letter: "R" running, "S" sleeping, "T" stopped, "Z" ended
    but not yet reaped."""
    return _stat(pid)[0].decode()


def cpu_seconds(pid):
    """User plus system CPU time of a process so far."""
    fields = _stat(pid)
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_state(pid, letter, timeout):
    """Waits until the process is in the state letter; returns the seconds
    that took, or None when it is not so within timeout."""
    start = time.monotonic()
    while state(pid) != letter:
        if time.monotonic() - start > timeout:
            return None
        time.sleep(0.005)
    return time.monotonic() - start


def descendants(pid):
    """The processes below pid, nearest first."""
    found, todo = [], [pid]
    while todo:
        parent = todo.pop(0)
        try:
            with open("/proc/%d/task/%d/children" % (parent, parent)) as f:
                children = [int(c) for c in f.read().split()]
        except OSError:
            continue
        found += children
        todo += children
    return found


def find_below(pid, binary, timeout):
    """The process id of the first process below pid that runs binary
    (its argv[0]), waiting for it; raises AssertionError when none does
    within timeout."""
    deadline = time.monotonic() + timeout
    while True:
        for child in descendants(pid):
            try:
                with open("/proc/%d/cmdline" % child, "rb") as f:
                    argv0 = f.read().split(b"\0")[0]
            except OSError:
                continue  # already gone
            if argv0 == os.fsencode(binary):
                return child
        if time.monotonic() > deadline:
            raise AssertionError("%s was not started" % binary)
        time.sleep(0.02)


def kill_session(sid):
    """SIGKILLs every process of session sid (a terminal's processes)."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            session = int(_stat(int(name))[3])
        except (OSError, IndexError, ValueError):
            continue
        if session == sid:
            try:
                os.kill(int(name), signal.SIGKILL)
            except OSError:
                pass
