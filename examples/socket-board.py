#!/usr/bin/env python3
"""A stand-in for a board that hands its doors the caller's socket.

    examples/socket-board.py [--door32=PATH] PORT COMMAND [ARGUMENT]...

Waits for one telnet caller on 127.0.0.1:PORT, tells the caller's client
that the board echoes and suppresses go-ahead (as boards do), then runs
COMMAND with the connection open on a descriptor of its own; "%H" in an
argument becomes that descriptor's number, as in Synchronet's command
lines. When the door has ended, the board greets the caller again on the
same connection and hangs up. With --door32, it first writes a DOOR32.SYS
at PATH naming the connection (comm type 2, the descriptor on line 2).
"""

import socket
import subprocess
import sys

IAC, WILL, ECHO, SGA = 255, 251, 1, 3


def main() -> int:
    arguments = sys.argv[1:]
    door32 = None
    if arguments and arguments[0].startswith("--door32="):
        door32 = arguments.pop(0).removeprefix("--door32=")
    if len(arguments) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    port = int(arguments[0])
    with socket.create_server(("127.0.0.1", port), reuse_port=True) as server:
        print(f"waiting for a caller on 127.0.0.1:{port}", file=sys.stderr)
        caller, _ = server.accept()
    with caller:
        caller.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SGA]))
        handle = caller.fileno()
        if door32:
            with open(door32, "wb") as drop:
                drop.write(b"2\r\n%d\r\nsocket-board\r\n" % handle)
        command = [word.replace("%H", str(handle)) for word in arguments[1:]]
        status = subprocess.run(command, pass_fds=[handle]).returncode
        caller.sendall(b"\r\nBack at the board (the door ended with status %d).\r\n" % status)
    return 0


if __name__ == "__main__":
    sys.exit(main())
