#!/usr/bin/env python3
"""Slowloris against a farrowick-board on this machine, by hand (not part of ./check).

Holds CONNECTIONS connections from ADDRESSES loopback source addresses
(127.0.0.2 and up), each trickling a request a byte every INTERVAL seconds
and opening a new connection whenever the board closes one, while a normal
client on 127.0.0.1 reads /api/board over and over. It stops by itself after
SECONDS and prints what the normal client saw.

    farrowick-board --port 8080 --workers 0 --data /tmp/board &
    scripts/board_slowloris.py --port 8080 --connections 4000 --addresses 125
"""
import argparse
import selectors
import socket
import threading
import time


def normal_client(port, until, results):
    while time.monotonic() < until:
        started = time.monotonic()
        status = 0
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                s.sendall(b"GET /api/board HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                answer = b""
                while True:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    answer += chunk
                if answer.startswith(b"HTTP/1."):
                    status = int(answer[9:12])
        except OSError:
            pass
        results.append((status, time.monotonic() - started))
        time.sleep(0.1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--connections", type=int, default=4000)
    parser.add_argument("--addresses", type=int, default=1)
    parser.add_argument("--interval", type=float, default=1.0)
    parser.add_argument("--seconds", type=float, default=30.0)
    args = parser.parse_args()
    if args.addresses > 250:
        parser.error("at most 250 source addresses")

    request = b"GET /api/board HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 100000
    selector = selectors.DefaultSelector()
    opened = closed_by_server = refused = 0
    peak_open = 0
    sockets = {}

    def open_one(index):
        nonlocal opened, refused
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            s.bind(("127.0.0.%d" % (2 + index % args.addresses), 0))
            s.connect_ex(("127.0.0.1", args.port))
        except OSError:
            refused += 1
            s.close()
            return
        opened += 1
        sockets[s] = [index, 0, time.monotonic()]
        selector.register(s, selectors.EVENT_READ)

    def close_one(s):
        nonlocal closed_by_server
        closed_by_server += 1
        index = sockets.pop(s)[0]
        selector.unregister(s)
        s.close()
        open_one(index)

    for i in range(args.connections):
        open_one(i)
    until = time.monotonic() + args.seconds
    results = []
    client = threading.Thread(target=normal_client, args=(args.port, until, results))
    client.start()
    next_trickle = time.monotonic()
    while time.monotonic() < until:
        for key, _ in selector.select(timeout=0.05):
            s = key.fileobj
            try:
                data = s.recv(4096)
            except OSError:
                data = b""
            if not data and s in sockets:
                close_one(s)
        peak_open = max(peak_open, len(sockets))
        if time.monotonic() >= next_trickle:
            next_trickle += args.interval
            for s, state in list(sockets.items()):
                try:
                    s.send(request[state[1]:state[1] + 1])
                    state[1] += 1
                except BlockingIOError:
                    pass
                except OSError:
                    if s in sockets:
                        close_one(s)
    client.join()
    for s in list(sockets):
        s.close()
    answered = sorted(t for status, t in results if status == 200)
    failed = len(results) - len(answered)
    print("slow connections opened %d, closed by the board %d, not opened %d" % (opened, closed_by_server, refused))
    print("normal client: %d requests, %d answered 200, %d failed" % (len(results), len(answered), failed))
    if answered:
        p = lambda q: answered[min(len(answered) - 1, int(q * len(answered)))] * 1000
        print("normal client's answers: p50 %.1f ms, p99 %.1f ms, max %.1f ms" % (p(0.5), p(0.99), answered[-1] * 1000))


if __name__ == "__main__":
    main()
