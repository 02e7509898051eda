#!/usr/bin/env python3
"""A simulated SMTP submission server on loopback for the order e-mail tests.

    smtp_sim.py MODE CERT KEY OUTDIR

MODE is "implicit" (TLS from the first byte), "starttls" (STARTTLS offered)
or "plain" (no STARTTLS offered).  Prints the port it listens on, serves one
session, and writes into OUTDIR: transcript.txt (one line per command, with
"tls" or "plain" for the state the command arrived in; AUTH lines show only
the mechanism) and message.eml (the DATA received, dot-unstuffed).
"""
import base64
import os
import socket
import ssl
import sys


def main():
    mode, cert, key, outdir = sys.argv[1:5]
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    listener.settimeout(30)
    conn, _ = listener.accept()
    conn.settimeout(30)
    tls = False
    if mode == "implicit":
        try:
            conn = ctx.wrap_socket(conn, server_side=True)
        except (ssl.SSLError, OSError):
            log(outdir, "handshake refused")
            return
        tls = True
    reader = conn.makefile("rb")

    def send(line):
        conn.sendall(line.encode() + b"\r\n")

    send("220 sim ESMTP ready")
    authed = False
    while True:
        raw = reader.readline()
        if not raw:
            break
        line = raw.decode(errors="replace").rstrip("\r\n")
        verb = line.split(" ")[0].upper()
        shown = line if verb != "AUTH" else " ".join(line.split(" ")[:2])
        log(outdir, ("tls " if tls else "plain ") + shown)
        if verb in ("EHLO", "HELO"):
            caps = ["250-sim"]
            if mode == "starttls" and not tls:
                caps.append("250-STARTTLS")
            caps.append("250-AUTH LOGIN PLAIN")
            caps.append("250 8BITMIME")
            for c in caps:
                send(c)
        elif verb == "STARTTLS" and mode == "starttls" and not tls:
            send("220 go ahead")
            try:
                conn = ctx.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError):
                log(outdir, "handshake refused")
                return
            reader = conn.makefile("rb")
            tls = True
        elif verb == "AUTH":
            parts = line.split(" ")
            if parts[1].upper() == "LOGIN":
                user = parts[2] if len(parts) > 2 else None
                if user is None:
                    send("334 VXNlcm5hbWU6")
                    user = reader.readline().strip()
                send("334 UGFzc3dvcmQ6")
                password = reader.readline().strip()
                ok = base64.b64decode(user) == b"shop" and base64.b64decode(password) == b"s3cret"
            else:
                blob = parts[2] if len(parts) > 2 else None
                if blob is None:
                    send("334 ")
                    blob = reader.readline().strip()
                ok = base64.b64decode(blob).split(b"\0")[1:] == [b"shop", b"s3cret"]
            log(outdir, "auth " + ("accepted" if ok else "refused"))
            if ok:
                authed = True
                send("235 ok")
            else:
                send("535 bad credentials")
        elif verb == "MAIL":
            send("250 ok" if authed else "530 authenticate first")
        elif verb == "RCPT":
            send("250 ok")
        elif verb == "DATA":
            send("354 go on")
            body = []
            while True:
                d = reader.readline()
                if d in (b".\r\n", b".\n", b""):
                    break
                if d.startswith(b".."):
                    d = d[1:]
                body.append(d)
            with open(os.path.join(outdir, "message.eml"), "wb") as f:
                f.write(b"".join(body))
            send("250 queued")
        elif verb == "QUIT":
            send("221 bye")
            break
        else:
            send("250 ok" if verb in ("RSET", "NOOP") else "502 not here")
    conn.close()


def log(outdir, text):
    with open(os.path.join(outdir, "transcript.txt"), "a") as f:
        f.write(text + "\n")


if __name__ == "__main__":
    main()
