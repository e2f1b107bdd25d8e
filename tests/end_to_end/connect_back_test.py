#!/usr/bin/env python3
"""The connect-back wrapper of the sysop guide, run by examples/socket-board.py
in its connect-back mode as a board that opens a port for its door would
run it, with a telnet caller on a real TCP connection: the caller is shown
the list through the board's relay and is back at the board afterwards, and
the list holds the caller, from DOOR.SYS or from DOOR32.SYS alone.

    connect_back_test.py SOURCE_DIR DIRECTORY_OF_CALLROLL
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

BACK = b"Back at the board (the door ended with status 0)."


def call(board_command: list, environment: dict) -> bytes:
    """Runs the board, calls it and presses Enter until the board is back."""
    board = subprocess.Popen(board_command, stderr=subprocess.PIPE, env=environment)
    announced = board.stderr.readline().decode()
    port = int(announced.rsplit(":", 1)[1])
    received = b""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as caller:
        caller.settimeout(0.3)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                data = caller.recv(65536)
            except socket.timeout:
                caller.sendall(b"\r\n")
                continue
            if not data:
                break
            received += data
    board.wait(timeout=10)
    return received


def first_entry(bulletin: bytes) -> bytes:
    """The body of the list's first entry: the 73 bytes after its colour."""
    entry = bulletin.index(b"\xba \x1b[", bulletin.index(b"\xc7"))
    start = bulletin.index(b"m", entry) + 1
    return bulletin[start:start + 73]


def main() -> int:
    source, programs = sys.argv[1], sys.argv[2]
    environment = dict(os.environ, PATH=programs + os.pathsep + os.environ["PATH"], LC_ALL="C")
    wrapper = os.path.join(source, "docs", "connect-back-wrapper.sh")
    socket_board = os.path.join(source, "examples", "socket-board.py")
    failures = []
    cases = [
        # name, board options, wrapper options, keep DOOR.SYS, the caller listed
        ("DOOR.SYS", [], [], True, b"ALICE BAKER"),
        ("DOOR32.SYS alone", ["--door32=DOOR32"], ["--door32=DOOR32"], False, b"SOCKET CALLER"),
    ]
    for name, board_options, wrapper_options, keep_door_sys, caller in cases:
        with tempfile.TemporaryDirectory() as board:
            for example in ("callroll.cfg", "DOOR.SYS"):
                shutil.copy(os.path.join(source, "examples", "board", example), board)
            with open(os.path.join(board, "DOOR.SYS"), "r+b") as drop:
                lines = drop.read().split(b"\r\n")
                lines[0] = b"COM1:"
                drop.seek(0)
                drop.write(b"\r\n".join(lines))
            if not keep_door_sys:
                os.remove(os.path.join(board, "DOOR.SYS"))
            door32 = os.path.join(board, "DOOR32.SYS")
            command = [sys.executable, socket_board, "--connect-back"]
            command += [option.replace("DOOR32", door32) for option in board_options]
            command += ["0", wrapper, "%P", "--dir=" + board]
            command += [option.replace("DOOR32", door32) for option in wrapper_options]
            received = call(command, environment)
            with open(os.path.join(board, "CALLERS.ANS"), "rb") as colour:
                bulletin = colour.read()
            checks = [
                (first_entry(bulletin).startswith(caller + b" "), "the list's newest caller"),
                (first_entry(bulletin) in received, "the list shown to the caller"),
                (received.endswith(BACK + b"\r\n"), "back at the board"),
                (not os.path.exists(os.path.join(board, "CALLROLL.Err")), "nothing logged"),
            ]
            failures += [f"{name}: {what}" for passed, what in checks if not passed]
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
