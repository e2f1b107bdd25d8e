#!/usr/bin/env python3
"""A stand-in for a board that hands its doors the caller's connection.

    examples/socket-board.py [--door32=PATH] [--connect-back] PORT COMMAND [ARGUMENT]...

Waits for one telnet caller on 127.0.0.1:PORT (PORT 0: a free port, told
on standard error), tells the caller's client that the board echoes and
suppresses go-ahead (as boards do), then runs COMMAND for the call. When
the door has ended, the board greets the caller again on the same
connection and hangs up. A caller who hangs up or resets the connection
meanwhile ends nothing but the call: the door sees it go, and the board
ends quietly once the door has.

By default the door gets the connection open on a descriptor of its own;
"%H" in an argument becomes that descriptor's number, as in Synchronet's
command lines. With --connect-back the board instead opens a second port on
127.0.0.1 for the door to connect back to, as boards that cannot hand a
descriptor do; "%P" in an argument becomes that port's number, and the
board passes bytes between the caller and the door's connection until the
door closes it.

With --door32, it first writes a DOOR32.SYS at PATH for a telnet caller:
comm type 2, the descriptor on line 2 (-1 with --connect-back, which
hands no descriptor), a speed of 115200, and the caller SOCKET CALLER at
level 20 in ANSI on node 1.
"""

import selectors
import socket
import subprocess
import sys

IAC, WILL, ECHO, SGA = 255, 251, 1, 3


def door32_contents(handle: int) -> bytes:
    lines = ["2", str(handle), "115200", "socket-board", "1", "SOCKET CALLER", "caller", "20",
             "60", "1", "1"]
    return "".join(line + "\r\n" for line in lines).encode()


def received(connection: socket.socket) -> bytes:
    """What came on connection; nothing once it has closed or been reset."""
    try:
        return connection.recv(4096)
    except (ConnectionResetError, BrokenPipeError):
        return b""


def sent(connection: socket.socket, data: bytes) -> bool:
    """Sends data; False once the connection has closed or been reset."""
    try:
        connection.sendall(data)
        return True
    except (ConnectionResetError, BrokenPipeError):
        return False


def relay(caller: socket.socket, door: socket.socket, process: subprocess.Popen) -> None:
    """Passes bytes both ways until the door closes its end or ends. A caller
    who hangs up or resets the connection is passed on to the door as the
    end of its input, and what the door still sends goes nowhere."""
    caller_here = True
    with selectors.DefaultSelector() as ready:
        ready.register(caller, selectors.EVENT_READ)
        ready.register(door, selectors.EVENT_READ)
        while True:
            for key, _ in ready.select(timeout=0.1):
                data = received(key.fileobj)
                if key.fileobj is door:
                    if not data:
                        return
                    caller_here = caller_here and sent(caller, data)
                elif not data:
                    caller_here = False
                elif not sent(door, data):
                    return
                if not caller_here and caller in ready.get_map():
                    ready.unregister(caller)
                    try:
                        door.shutdown(socket.SHUT_WR)
                    except OSError:
                        pass
            if process.poll() is not None and not ready.select(timeout=0):
                return


def run_connecting_back(caller: socket.socket, words: list) -> int:
    with socket.create_server(("127.0.0.1", 0)) as doors:
        port = doors.getsockname()[1]
        command = [word.replace("%P", str(port)) for word in words]
        process = subprocess.Popen(command)
        doors.settimeout(10)
        try:
            door, _ = doors.accept()
        except socket.timeout:
            return process.wait()
        with door:
            relay(caller, door, process)
        return process.wait()


def main() -> int:
    arguments = sys.argv[1:]
    door32 = None
    connect_back = False
    while arguments and arguments[0].startswith("--"):
        option = arguments.pop(0)
        if option.startswith("--door32="):
            door32 = option.removeprefix("--door32=")
        elif option == "--connect-back":
            connect_back = True
        else:
            arguments = []
    if len(arguments) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with socket.create_server(("127.0.0.1", int(arguments[0])), reuse_port=True) as server:
        port = server.getsockname()[1]
        print(f"waiting for a caller on 127.0.0.1:{port}", file=sys.stderr, flush=True)
        caller, _ = server.accept()
    with caller:
        if not sent(caller, bytes([IAC, WILL, ECHO, IAC, WILL, SGA])):
            return 0  # gone before the door
        handle = -1 if connect_back else caller.fileno()
        if door32:
            with open(door32, "wb") as drop:
                drop.write(door32_contents(handle))
        if connect_back:
            status = run_connecting_back(caller, arguments[1:])
        else:
            command = [word.replace("%H", str(handle)) for word in arguments[1:]]
            status = subprocess.run(command, pass_fds=[handle]).returncode
        sent(caller, b"\r\nBack at the board (the door ended with status %d).\r\n" % status)
    return 0


if __name__ == "__main__":
    sys.exit(main())
