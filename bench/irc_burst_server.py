#!/usr/bin/env python3
"""An IRC listener for one HexChat window, the peer of bench/lobby_burst_server.

It registers the client (001-005 and the message of the day), answers its JOIN of #lobby,
and on command sends a burst followed by "PING :token". HexChat answers a PING only once it
has handled every line before it, so the time from the first burst byte written to the PONG
is the time the window needed for the burst. With the window's process id it also reads the
window's resident memory (VmRSS) before the burst, at the answer and after a settling pause.

    irc_burst_server.py [--port N] [--pid PID] [--settle MS] [--timeout S] [SCENARIO N]...

Prints "listening on 127.0.0.1:PORT", then "joined #lobby as NICK". Scenarios on the command
line run one after the other once the client is in #lobby, then the listener quits; more come
as lines on standard input:
    pid PID       the window's process id, for its memory
    chat N        N lines ":playerK!u@h PRIVMSG #lobby :<60 characters>"
    join N        ":NICK!u@h JOIN :#dicenook", then its NAMES reply: 353 lines of about
                  400 bytes listing N players, and 366
    quit
Each scenario prints one line, as lobby_burst_server does:
    result chat N ms=... rss_before_kb=... rss_answer_kb=... rss_settled_kb=...
or "result ... timeout" (and the listener exits with 3) when no answer came in time.

Python standard library only.
"""

import argparse
import os
import selectors
import socket
import sys
import time

# The same 60 characters lobby_burst_server sends, so both windows lay out the same text.
CHAT_TEXT = "good game everyone, who wants a rematch? dice at eight, gl!!"
assert len(CHAT_TEXT) == 60

SERVER = "bench.local"
HIGH_WATER = 4 << 20
PIECE_BYTES = 64 << 10
NAMES_LINE_BYTES = 400
MAX_CLIENT_LINE = 1 << 20


def player_number(i, n):
    """A scattered but distinct number for the player at position i of n (as the lobby's)."""
    return i if n % 7919 == 0 else i * 7919 % n


def resident_kb(pid):
    if pid <= 0:
        return -1
    try:
        with open(f"/proc/{pid}/status", "rb") as status:
            for line in status:
                if line.startswith(b"VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


def chat_burst(n):
    piece = []
    size = 0
    for i in range(n):
        line = f":player{i % 997}!u@h PRIVMSG #lobby :{CHAT_TEXT}\r\n".encode()
        piece.append(line)
        size += len(line)
        if size >= PIECE_BYTES:
            yield b"".join(piece)
            piece, size = [], 0
    if piece:
        yield b"".join(piece)


def join_burst(nick, n):
    yield f":{nick}!u@127.0.0.1 JOIN :#dicenook\r\n".encode()
    head = f":{SERVER} 353 {nick} = #dicenook :"
    piece = []
    size = 0
    names = []
    length = len(head)
    # One in sixteen is a channel operator, as one in sixteen hosts a game in the lobby's room.
    for i in range(n):
        name = ("@" if i % 16 == 0 else "") + f"player{player_number(i, n)}"
        if names and length + 1 + len(name) > NAMES_LINE_BYTES:
            line = (head + " ".join(names) + "\r\n").encode()
            piece.append(line)
            size += len(line)
            names, length = [], len(head)
            if size >= PIECE_BYTES:
                yield b"".join(piece)
                piece, size = [], 0
        names.append(name)
        length += len(name) + 1
    if names:
        piece.append((head + " ".join(names) + "\r\n").encode())
    piece.append(f":{SERVER} 366 {nick} #dicenook :End of /NAMES list.\r\n".encode())
    yield b"".join(piece)


class Listener:
    def __init__(self, port, pid, settle_ms, timeout_s):
        self.sel = selectors.DefaultSelector()
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", port))
        self.server.listen(4)
        self.server.setblocking(False)
        self.sel.register(self.server, selectors.EVENT_READ, self.accept)
        print(f"listening on 127.0.0.1:{self.server.getsockname()[1]}", flush=True)

        self.pid = pid
        self.settle = settle_ms / 1000.0
        self.timeout = timeout_s
        self.client = None
        self.inbuf = b""
        self.outbuf = bytearray()
        self.nick = None
        self.registered = False
        self.joined = False
        self.quit_after_queue = False
        self.exit_code = None

        self.queue = []
        self.running = None
        self.deadline = None
        self.timers = []
        self.awaited = None  # (token, callback)
        self.tokens = 0
        self.burst = None
        self.started = None
        self.rss_before = -1
        self.stdin = b""

    # ---- plumbing ----

    def later(self, seconds, callback):
        self.timers.append((time.monotonic() + seconds, callback))

    def send(self, text):
        self.outbuf += text.encode() if isinstance(text, str) else text
        self.watch_client()

    def watch_client(self):
        if self.client is None:
            return
        events = selectors.EVENT_READ
        if self.outbuf or self.burst is not None:
            events |= selectors.EVENT_WRITE
        self.sel.modify(self.client, events, self.client_event)

    def accept(self, _mask):
        sock, _ = self.server.accept()
        if self.client is not None:  # one window at a time
            sock.close()
            return
        sock.setblocking(False)
        self.client = sock
        self.sel.register(sock, selectors.EVENT_READ, self.client_event)

    def client_event(self, mask):
        if mask & selectors.EVENT_READ:
            try:
                data = self.client.recv(65536)
            except (BlockingIOError, InterruptedError):
                data = None
            except OSError:
                data = b""
            if data == b"":
                print("client closed", flush=True)
                self.exit_code = 0
                return
            if data:
                self.inbuf += data
                *lines, self.inbuf = self.inbuf.split(b"\n")
                if len(self.inbuf) > MAX_CLIENT_LINE:
                    print("error: client line over 1 MiB", flush=True)
                    self.exit_code = 1
                    return
                for line in lines:
                    self.handle(line.rstrip(b"\r").decode("utf-8", "replace"))
        if mask & selectors.EVENT_WRITE:
            self.pump()

    def pump(self):
        # Tops the queue up from the burst only while it is short.
        while self.burst is not None and len(self.outbuf) < HIGH_WATER:
            piece = next(self.burst, None)
            if piece is None:
                self.burst = None
                token = self.next_token("burst")
                self.outbuf += f"PING :{token}\r\n".encode()
                self.awaited = (token, self.answered)
                break
            self.outbuf += piece
        if self.outbuf:
            try:
                sent = self.client.send(self.outbuf)
            except (BlockingIOError, InterruptedError):
                sent = 0
            del self.outbuf[:sent]
        self.watch_client()

    # ---- the IRC side ----

    def handle(self, line):
        words = line.split(" ")
        command = words[0].upper() if words else ""
        trailing = line.split(" :", 1)[1] if " :" in line else (words[-1] if words else "")
        if command == "CAP" and len(words) > 1 and words[1].upper() == "LS":
            self.send(f":{SERVER} CAP * LS :\r\n")
        elif command == "NICK" and len(words) > 1:
            self.nick = words[1].lstrip(":")
            self.register()
        elif command == "USER":
            self.registered = True
            self.register()
        elif command == "PING":
            self.send(f":{SERVER} PONG {SERVER} :{trailing.lstrip(':')}\r\n")
        elif command == "PONG":
            token = words[-1].lstrip(":") if words else ""
            if self.awaited is not None and token == self.awaited[0]:
                callback = self.awaited[1]
                self.awaited = None
                callback()
        elif command == "JOIN" and len(words) > 1 and not self.joined:
            channel = words[1].lstrip(":").split(",")[0]
            if channel.lower() == "#lobby":
                self.send(
                    f":{self.nick}!u@127.0.0.1 JOIN :#lobby\r\n"
                    f":{SERVER} 353 {self.nick} = #lobby :{self.nick}\r\n"
                    f":{SERVER} 366 {self.nick} #lobby :End of /NAMES list.\r\n"
                )
                self.joined = True
                print(f"joined #lobby as {self.nick}", flush=True)
                self.start_next()

    def register(self):
        if not self.registered or not self.nick:
            return
        n = self.nick
        self.send(
            f":{SERVER} 001 {n} :Welcome to the burst listener {n}\r\n"
            f":{SERVER} 002 {n} :Your host is {SERVER}\r\n"
            f":{SERVER} 003 {n} :This server was created today\r\n"
            f":{SERVER} 004 {n} {SERVER} burst-1 iw ov\r\n"
            f":{SERVER} 005 {n} CHANTYPES=# PREFIX=(ov)@+ NETWORK=Burst "
            f"CASEMAPPING=ascii :are supported by this server\r\n"
            f":{SERVER} 375 {n} :- {SERVER} Message of the day -\r\n"
            f":{SERVER} 372 {n} :- Bursts for timing.\r\n"
            f":{SERVER} 376 {n} :End of /MOTD command.\r\n"
        )
        self.registered = False

    def next_token(self, kind):
        self.tokens += 1
        return f"{kind}-{self.tokens}"

    # ---- scenarios ----

    def command(self, line):
        words = line.split()
        if not words:
            return
        if words == ["quit"]:
            self.exit_code = 0
            return
        if len(words) != 2 or not words[1].isdigit():
            print(f"error: unreadable command: {line.strip()}", flush=True)
            return
        number = int(words[1])
        if words[0] == "pid":
            self.pid = number
            return
        if words[0] not in ("chat", "join") or not 1 <= number <= 100_000_000:
            print(f"error: unknown scenario: {line.strip()}", flush=True)
            return
        self.queue.append((words[0], number))
        self.start_next()

    def start_next(self):
        if not self.joined or self.running is not None:
            return
        if not self.queue:
            if self.quit_after_queue:
                self.exit_code = 0
            return
        self.running = self.queue.pop(0)
        self.deadline = time.monotonic() + self.timeout
        # A pause lets the window finish whatever its last step started; the fence makes sure
        # it has.
        self.later(self.settle, self.fence)

    def fence(self):
        token = self.next_token("fence")
        self.awaited = (token, self.start_burst)
        self.send(f"PING :{token}\r\n")

    def start_burst(self):
        kind, n = self.running
        self.rss_before = resident_kb(self.pid)
        # The whole burst is made before the clock starts, so that the figure is the
        # window's work and not this listener's.
        self.burst = iter(list(chat_burst(n) if kind == "chat" else join_burst(self.nick, n)))
        self.started = time.perf_counter()
        self.pump()

    def answered(self):
        ms = (time.perf_counter() - self.started) * 1000.0
        rss_answer = resident_kb(self.pid)
        self.deadline = None

        def report():
            kind, n = self.running
            print(
                f"result {kind} {n} ms={ms:.1f} rss_before_kb={self.rss_before} "
                f"rss_answer_kb={rss_answer} rss_settled_kb={resident_kb(self.pid)}",
                flush=True,
            )
            self.running = None
            self.start_next()

        self.later(self.settle, report)

    def read_stdin(self, _mask):
        data = os.read(sys.stdin.fileno(), 4096)
        if not data:
            self.sel.unregister(sys.stdin)  # its end stops nothing
            return
        self.stdin += data
        *lines, self.stdin = self.stdin.split(b"\n")
        if len(self.stdin) > 4096:
            print("error: command line too long", flush=True)
            self.stdin = b""
        for line in lines:
            self.command(line.decode("utf-8", "replace"))

    def run(self):
        self.sel.register(sys.stdin, selectors.EVENT_READ, self.read_stdin)
        while self.exit_code is None:
            now = time.monotonic()
            wait = 1.0
            if self.timers:
                wait = max(0.0, min(at for at, _ in self.timers) - now)
            for key, mask in self.sel.select(wait):
                key.data(mask)
                if self.exit_code is not None:
                    break
            now = time.monotonic()
            due = [t for t in self.timers if t[0] <= now]
            self.timers = [t for t in self.timers if t[0] > now]
            for _, callback in due:
                callback()
            if self.deadline is not None and now > self.deadline and self.exit_code is None:
                kind, n = self.running
                print(f"result {kind} {n} timeout", flush=True)
                self.exit_code = 3
        return self.exit_code


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--pid", type=int, default=0)
    parser.add_argument("--settle", type=int, default=1000, help="milliseconds")
    parser.add_argument("--timeout", type=int, default=900, help="seconds per scenario")
    parser.add_argument("scenario", nargs="*", help="chat N | join N, repeated")
    args = parser.parse_args()
    if len(args.scenario) % 2:
        parser.error("a scenario is a kind and a count")
    listener = Listener(args.port, args.pid, args.settle, args.timeout)
    for kind, count in zip(args.scenario[::2], args.scenario[1::2]):
        listener.command(f"{kind} {count}")
    listener.quit_after_queue = bool(args.scenario)
    return listener.run()


if __name__ == "__main__":
    sys.exit(main())
