"""Looking at processes from outside, through /proc (Linux): their state,
their CPU time, the program they run, the processes below one or of one
user, and waiting for a state.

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


def argv0(pid):
    """The program a process runs, as its argv[0] (bytes); None once it is
    gone."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().split(b"\0")[0]
    except OSError:
        return None


def all_pids():
    """Every process there is at the moment."""
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


def owned_by(uid):
    """The processes that run as the user uid."""
    found = []
    for pid in all_pids():
        try:
            if os.stat("/proc/%d" % pid).st_uid == uid:
                found.append(pid)
        except OSError:
            pass  # already gone
    return found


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
            if argv0(child) == os.fsencode(binary):
                return child
        if time.monotonic() > deadline:
            raise AssertionError("%s was not started" % binary)
        time.sleep(0.02)


def kill_session(sid):
    """SIGKILLs every process of session sid (a terminal's processes)."""
    for pid in all_pids():
        try:
            session = int(_stat(pid)[3])
        except (OSError, IndexError, ValueError):
            continue
        if session == sid:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
