#!/usr/bin/env python3
"""A stand-in for the favicon service over HTTPS: logs every connection, every failed
handshake and every request, and answers with a small PNG. Arguments: port file,
certificate, key, log file."""
import http.server
import ssl
import sys

PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082")

port_file, cert, key, log = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        note(f"GET {self.headers.get('Host')} {self.path}")
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Content-Length", str(len(PNG)))
        self.end_headers()
        self.wfile.write(PNG)

    def log_message(self, *args):
        pass


def note(line):
    with open(log, "a") as f:
        f.write(line + "\n")


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)


class Server(http.server.ThreadingHTTPServer):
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
with open(port_file, "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
