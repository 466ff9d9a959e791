"""A local SMTP server for the report delivery tests (aiosmtpd on a loopback port).

    smtp_server.py <folder> [--auth USER:PASSWORD] [--tls CERT KEY] [--silent]

Listens on a free port of 127.0.0.1 and prints "READY <port>" once it accepts connections. Each message
goes to <folder> as <n>.eml, with the envelope in <n>.env; each AUTH attempt is noted in auth.log.
--auth: AUTH LOGIN (and PLAIN) against that pair, required before MAIL. --tls: STARTTLS with that
certificate, required before anything else. --silent: accepts connections and never answers. Runs until
its standard input closes.
"""

import logging
import os
import socket
import ssl
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Saver:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".env", "w") as f:
            f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        return "250 OK"


def main():
    # The test's servers are meant to be plain: no warnings about it.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    args = sys.argv[1:]
    folder = args.pop(0)
    auth = tls = None
    silent = False
    while args:
        a = args.pop(0)
        if a == "--auth":
            auth = args.pop(0).split(":", 1)
        elif a == "--tls":
            tls = (args.pop(0), args.pop(0))
        elif a == "--silent":
            silent = True
    port = free_port()

    if silent:
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(8)
        held = []
        threading.Thread(target=lambda: [held.append(listener.accept()) for _ in iter(int, 1)], daemon=True).start()
    else:
        kwargs = {}
        if auth:
            def authenticator(server, session, envelope, mechanism, data):
                ok = isinstance(data, LoginPassword) and data.login.decode() == auth[0] and data.password.decode() == auth[1]
                with open(os.path.join(folder, "auth.log"), "a") as f:
                    f.write(mechanism + (" accepted\n" if ok else " refused\n"))
                return AuthResult(success=ok, handled=False)
            kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=bool(tls))
        if tls:
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(tls[0], tls[1])
            kwargs.update(tls_context=context, require_starttls=True)
        controller = Controller(Saver(folder), hostname="127.0.0.1", port=port, **kwargs)
        controller.start()
    print("READY", port, flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
