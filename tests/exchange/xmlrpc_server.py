#!/usr/bin/env python3
"""XML-RPC server for the client's tests (standard library only).

Usage: xmlrpc_server.py DIR

Listens on 127.0.0.1 on a free port and prints "PORT <n>" on its first line.
Every request is appended to DIR/requests.jsonl (sequence number, method,
headers, body, client port) before it is answered. DIR/config.json, read anew
for every request, steers the answers:

  "answers":    {method: {"value": v} | {"fault": text, "code": n} | {"raw": {...}}}
  "hold":       [method, ...]  such a request waits for DIR/release-<seq>
  "namespaces": {bus key: JSON text}             for GetBusNamespace
  "trace":      path copied to the target path   for WriteBusSignalsToKvtrace
  "warnings":   [text, ...]                      answer of WriteBusSignalsToKvtrace

A raw answer is sent byte for byte after a status line and the headers
"Content-Length" and "Connection: close": {"body": text, "pad": n spaces
added before the body, "content_length": n instead of the true length,
"delay": seconds before answering, "linger": seconds between the answer and
the close, "hang": true never answers (until released), "close": true closes
without a word}.
"""

import http.server
import json
import os
import shutil
import sys
import threading
import time
import xmlrpc.client
import xmlrpc.server

DIR = sys.argv[1]
DEFAULTS = {
    "Stop": 0,
    "Start": 0,
    "OpenTestConfiguration": 0,
    "OpenTestbenchConfiguration": 0,
    "GetInitialFormatDetails": "CAN_A=1##LIN_B=2",
    "GetAllBusKeys": ["CAN_A", "LIN_B"],
    "IsConfigStarted": True,
    "CurrentTestConfiguration.GetFilename": "/tests/bench.tcf",
}


def config():
    try:
        with open(os.path.join(DIR, "config.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def wait_for_release(seq, limit=300.0):
    path = os.path.join(DIR, "release-%d" % seq)
    end = time.monotonic() + limit
    while not os.path.exists(path) and time.monotonic() < end:
        time.sleep(0.01)


def record(entry):
    with open(os.path.join(DIR, "requests.jsonl"), "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keeps the connection, as the client expects
    sequence = 0
    sequence_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        with Handler.sequence_lock:
            Handler.sequence += 1
            seq = Handler.sequence
        try:
            params, method = xmlrpc.client.loads(body)
        except Exception:  # the client's bytes are what the test checks
            params, method = (), None
        record({"seq": seq, "method": method, "path": self.path, "headers": list(self.headers.items()),
                "body": body.decode("utf-8", "replace"), "client_port": self.client_address[1]})
        cfg = config()
        if method in cfg.get("hold", []):
            wait_for_release(seq)
        answer = cfg.get("answers", {}).get(method)
        if answer is not None and "raw" in answer:
            self.send_raw(answer["raw"], seq)
            return
        self.send_xml(self.dispatch(method, params, answer, cfg))

    def dispatch(self, method, params, answer, cfg):
        if answer is not None and "fault" in answer:
            return xmlrpc.client.dumps(xmlrpc.client.Fault(answer.get("code", 1), answer["fault"]),
                                       methodresponse=True)
        if answer is not None:
            value = answer["value"]
        elif method == "GetBusNamespace":
            value = cfg.get("namespaces", {}).get(params[0], "")
        elif method == "WriteBusSignalsToKvtrace":
            if cfg.get("trace"):
                shutil.copyfile(cfg["trace"], params[1])
            value = cfg.get("warnings", [])
        elif method in DEFAULTS:
            value = DEFAULTS[method]
        else:
            return xmlrpc.client.dumps(xmlrpc.client.Fault(1, "unknown method %s" % method), methodresponse=True)
        return xmlrpc.client.dumps((value,), methodresponse=True)

    def send_xml(self, text):
        data = text.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def send_raw(self, raw, seq):
        time.sleep(raw.get("delay", 0))
        if raw.get("hang"):
            wait_for_release(seq)
            self.close_connection = True
            return
        if raw.get("close"):
            self.close_connection = True
            return
        data = b" " * raw.get("pad", 0) + raw.get("body", "").encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Length", str(raw.get("content_length", len(data))))
        # The connection ends with this answer, and the client is told so: a
        # client may send its next call on a kept connection at any moment.
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()
        time.sleep(raw.get("linger", 0))
        self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def exit_with_parent():
    # A test that dies without stopping the server must not leave it behind.
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    threading.Thread(target=exit_with_parent, daemon=True).start()
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
