#!/usr/bin/env python3
"""Peer of the HTTP and local-connection tests, on 127.0.0.1.

Prints "http PORT" and "raw PORT" (both chosen by the system), then serves
until killed.

HTTP: every answer's body is the request described in lines
    method=..., path=..., params=NAME:VALUE;... (sorted, decoded),
    content-type=... (- without one), body=...
Query words: status=N answers with that status; header=Name:Value adds a
response header. Paths: /redirect?to=PATH answers 302 to PATH; /slow waits
60 s before answering; /big?size=N answers N bytes of 'x'; /listen?port=N
opens one more raw listener on port N.

Raw listener: reads messages framed as 4 bytes 0xf2b49e2c and 4 bytes count
(little-endian), then the bytes, and echoes each back framed the same way;
a message "oversize\\0" is answered with a header announcing 100 MiB, and
"cut\\0" with a header announcing 100 bytes followed by 10, then the
connection closes.
"""
import http.server
import socket
import socketserver
import struct
import sys
import threading
import time
import urllib.parse

MAGIC = 0xF2B49E2C


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if url.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", query.get("to", ["/echo"])[0])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if url.path == "/slow":
            time.sleep(60)
        if url.path == "/listen":
            start_raw(int(query["port"][0]))
        if url.path == "/big":
            out = b"x" * int(query.get("size", ["0"])[0])
        else:
            params = ";".join("%s:%s" % (k, ",".join(v)) for k, v in sorted(query.items()))
            out = ("method=%s\npath=%s\nparams=%s\ncontent-type=%s\nbody=%s\n" % (
                self.command, url.path, params, self.headers.get("Content-Type", "-"),
                body.decode("utf-8", "replace"))).encode()
        self.send_response(int(query.get("status", ["200"])[0]))
        for h in query.get("header", []):
            name, _, value = h.partition(":")
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(out)))
        self.end_headers()
        self.wfile.write(out)

    do_GET = answer
    do_POST = answer


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def serve_raw(conn):
    with conn:
        while True:
            header = read_exact(conn, 8)
            if header is None:
                return
            magic, count = struct.unpack("<II", header)
            if magic != MAGIC:
                return
            message = read_exact(conn, count)
            if message is None:
                return
            if message == b"oversize\0":
                conn.sendall(struct.pack("<II", MAGIC, 100 * 1024 * 1024))
                time.sleep(0.5)
                return
            if message == b"cut\0":
                conn.sendall(struct.pack("<II", MAGIC, 100) + b"0123456789")
                return
            conn.sendall(header + message)


def start_raw(port):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(8)

    def accept():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=serve_raw, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print("http %d" % server.server_address[1], flush=True)
    print("raw %d" % start_raw(0), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
