"""What may reach the output, checked by vorna_output_check (built from
testing/output_check.cpp): the same rules the renderer's tests and the fuzzers
apply, written once. CTest gives its path in VORNA_OUTPUT_CHECK."""

import os
import shutil
import subprocess

_TOOL = None


def _tool():
    global _TOOL
    if _TOOL is None:
        _TOOL = os.environ.get("VORNA_OUTPUT_CHECK") or shutil.which("vorna_output_check")
        if not _TOOL:
            raise RuntimeError("set VORNA_OUTPUT_CHECK to the vorna_output_check program")
    return _TOOL


def _problem(kind, data, utf8):
    r = subprocess.run([_tool(), kind, "utf8" if utf8 else "ascii"], input=data,
                       stdout=subprocess.PIPE, check=False)
    if r.returncode == 0:
        return None
    if r.returncode != 1:
        raise RuntimeError("vorna_output_check failed with status %d" % r.returncode)
    return r.stdout.decode(errors="replace").strip()


def terminal_problem(data, utf8):
    """None when data holds only what the program may send to a terminal (the
    sequences of console/core/termseq.h, CR, LF, BS, BEL, printable text and, when
    utf8, code page 437 glyphs); else what is wrong and where."""
    return _problem("terminal", data, utf8)


def plain_problem(data, utf8):
    """None when data is a plain transcript: printable text, newlines and (when
    utf8) code page 437 glyphs, no line longer than the screen."""
    return _problem("plain", data, utf8)
