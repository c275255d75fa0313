#!/usr/bin/env python3
"""A stand-in for the favicon service over HTTPS, for the unit tests and the browser
end-to-end check. Arguments: port file, certificate, key, log file.

Logs every connection, every failed handshake and every request ("GET host path").
domain=missing.test -> 404; domain=stall.test -> headers, one byte, then nothing;
domain=huge.test -> 200 with a 64 MiB body; domain=drip.test -> one byte every 0.2 s
for a minute; any other domain -> a 1x1 PNG.
"""
import http.server
import os
import ssl
import sys
import time
import urllib.parse

PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082")

port_file, cert, key, log = sys.argv[1:5]


def note(line):
    with open(log, "a") as f:
        f.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        note(f"GET {self.headers.get('Host')} {self.path}")
        query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
        domain = query.get("domain", [""])[0]
        if domain == "missing.test":
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif domain == "stall.test":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"x")
            self.wfile.flush()
            time.sleep(30)
        elif domain == "drip.test":
            self.send_response(200)
            self.send_header("Content-Length", "300")
            self.end_headers()
            try:
                for _ in range(300):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                pass
        elif domain == "huge.test":
            size = 64 * 1024 * 1024
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b"\0" * 65536
            try:
                for _ in range(size // len(chunk)):
                    self.wfile.write(chunk)
            except OSError:
                pass
        else:
            self.send_response(200)
            self.send_header("Content-Type", "image/png")
            self.send_header("Content-Length", str(len(PNG)))
            self.end_headers()
            self.wfile.write(PNG)


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def get_request(self):
        sock, address = self.socket.accept()
        note("connection")
        try:
            return context.wrap_socket(sock, server_side=True), address
        except ssl.SSLError as error:
            note(f"handshake failed: {error.reason}")
            sock.close()
            raise


server = Server(("127.0.0.1", 0), Handler)
# Written whole, then renamed: a reader never sees half a number.
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
