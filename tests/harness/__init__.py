"""Helpers for the tests of the real program: one channel to a program and
its contract (channel: send, read_until and the other waits, the Timeout
they raise), over a pseudo-terminal (ptysession), a TCP connection (serve)
or pipes (channel.Pipe); tmux (tmuxsession); processes seen through /proc
(process); plain-mode runs and fault scenarios (faults); servers (serve);
a visitor's consultation through a client, with the commands contrib/
gives (visit); the program's texts (screens) and the one check of what
may reach the output (output).

The tests find this package through PYTHONPATH, which CTest sets to tests/;
each test file also adds it itself, so that it runs by hand too.
"""
