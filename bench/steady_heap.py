"""Runs a benchmark script with glibc's heap kept between calls.

glibc gives large blocks back to the system when they are freed (and maps them
afresh at the next call), depending on what the process freed before: Pillow's
PNG save of the same picture took 280 µs or 360 µs by what the script had coded
earlier. duvo's coders use static buffers and never pay that, so Pillow's side
keeps its heap too and both sides time the coding alone.
"""
import os
import sys

TUNABLES = "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=1073741824"


def steady_heap():
    """Runs this script again with the heap kept, unless it already is."""
    if os.environ.get("GLIBC_TUNABLES") == TUNABLES:
        return
    env = dict(os.environ, GLIBC_TUNABLES=TUNABLES)
    os.execve(sys.executable, [sys.executable] + sys.argv, env)
