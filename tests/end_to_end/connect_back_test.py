#!/usr/bin/env python3
"""callroll --connect, and the connect-back wrapper kept for set-ups made with
it, run by examples/socket-board.py in its connect-back mode as a board that
opens a port for its door would run it, with a telnet caller on a real TCP
connection: the caller is shown the list through the board's relay and is
back at the board afterwards, and the list holds the caller, from DOOR.SYS
or from DOOR32.SYS alone. A caller who resets the connection during the
list, in either of the board's ways of running a door, is still listed and
the board ends quietly.

    connect_back_test.py SOURCE_DIR DIRECTORY_OF_CALLROLL
"""

import os
import shutil
import socket
import subprocess
import struct
import sys
import tempfile
import time

BACK = b"Back at the board (the door ended with status 0)."


def call(board_command: list, environment: dict, reset: bool = False) -> tuple:
    """Runs the board, calls it and presses Enter until the board is back;
    with reset, resets the connection at the first prompt instead.
    What the caller received, the board's exit status and what it wrote on
    standard error after its announcement."""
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
                if reset and b"Continue" in received:
                    # Closed with SO_LINGER 0: the board's end gets a reset.
                    caller.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                      struct.pack("ii", 1, 0))
                    break
                caller.sendall(b"\r\n")
                continue
            if not data:
                break
            received += data
    status = board.wait(timeout=10)
    return received, status, board.stderr.read().decode(errors="replace")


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
    callroll = os.path.join(programs, "callroll")
    cases = [
        # name, the board's options, the door's command, keep DOOR.SYS, the
        # caller listed, reset by the caller
        ("--connect", ["--connect-back"], [callroll, "--connect=%P", "--dir=BOARD"], True,
         b"ALICE BAKER", False),
        ("--connect, DOOR32.SYS alone", ["--connect-back", "--door32=DOOR32"],
         [callroll, "--connect=%P", "--dir=BOARD", "--door32=DOOR32"], False, b"SOCKET CALLER",
         False),
        ("the wrapper", ["--connect-back"], [wrapper, "%P", "--dir=BOARD"], True, b"ALICE BAKER",
         False),
        ("a reset during --connect", ["--connect-back"], [callroll, "--connect=%P", "--dir=BOARD"],
         True, b"ALICE BAKER", True),
        ("a reset on the handed socket", [], [callroll, "--socket=%H", "--dir=BOARD"], True,
         b"ALICE BAKER", True),
    ]
    for name, board_options, door, keep_door_sys, caller, reset in cases:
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
            placed = [word.replace("DOOR32", door32).replace("BOARD", board)
                      for word in board_options + ["0"] + door]
            received, status, complaints = call([sys.executable, socket_board] + placed,
                                                environment, reset)
            with open(os.path.join(board, "CALLERS.ANS"), "rb") as colour:
                bulletin = colour.read()
            checks = [
                (first_entry(bulletin).startswith(caller + b" "), "the list's newest caller"),
                (first_entry(bulletin) in received, "the list shown to the caller"),
                (reset or received.endswith(BACK + b"\r\n"), "back at the board"),
                (not os.path.exists(os.path.join(board, "CALLROLL.Err")), "nothing logged"),
                (status == 0 and complaints == "", f"the board ended quietly: {complaints}"),
            ]
            failures += [f"{name}: {what}" for passed, what in checks if not passed]
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
