"""Helpers for the tests of the real program: sessions on a pseudo-terminal
(ptysession) and in tmux (tmuxsession), plain-mode runs and fault scenarios
(faults), and the one check of what may reach the output (output).

The tests find this package through PYTHONPATH, which CTest sets to tests/;
each test file also adds it itself, so that it runs by hand too.
"""
