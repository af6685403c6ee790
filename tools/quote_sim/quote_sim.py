#!/usr/bin/env python3
"""Local stand-in for the services Tidewick talks to.

Serves, on one port of 127.0.0.1:
  GET /hq                               Snowball token page, sets xq_a_token
  GET /v5/stock/batch/quote.json?...    Snowball batch quotes (JSON)
  GET /rn=N/&list=codes                 Sina quote lines (GBK text), both lines
  GET /q=codes                          Tencent quote lines (GBK text)
  GET /api/v5/repos/OWNER/REPO/tags     Gitee release tags
  GET /repos/OWNER/REPO/tags            GitHub release tags
  GET /_control?name=value&...          change the switches below while running

Prices move on every request. Every request is logged to standard output with
its headers in the order and spelling received. Python 3 standard library only.
"""

import argparse
import http.server
import json
import random
import re
import secrets
import sys
import threading
import time
import urllib.parse

import tencent

# Name and a starting price of some well-known codes; others get made up.
KNOWN = {
    "sz002594": ("比亚迪", 290.0), "sh600000": ("浦发银行", 10.5),
    "sh601318": ("中国平安", 52.0), "sz000001": ("平安银行", 11.8),
    "sh600519": ("贵州茅台", 1500.0), "sz300750": ("宁德时代", 250.0),
    "AU0": ("黄金连续", 560.0), "AG0": ("白银连续", 7600.0), "RB0": ("螺纹钢连续", 3300.0),
    "CU0": ("沪铜连续", 78000.0), "SC0": ("原油连续", 540.0), "M0": ("豆粕连续", 2900.0),
    "IF0": ("沪深300指数期货连续", 4500.0), "IC0": ("中证500指数期货连续", 6200.0),
    "T0": ("十年期国债期货连续", 108.5),
}

# China Financial Futures Exchange contracts: stock index and bond futures.
CFFEX = re.compile(r"(IF|IH|IC|IM|TS|TF|TL|T)\d+", re.IGNORECASE)

# How the live service answers a batch quote with an expired token.
EXPIRED = {"error_description": "遇到错误，请刷新页面或者重新登录帐号后再试",
           "error_uri": "/v5/stock/batch/quote.json", "error_data": None, "error_code": "400016"}


def unknown(code):
    """Whether the services know no such code: stocks whose digits start with
    999 (SH999999), futures starting with ZZ (nf_ZZ0), in any letter case."""
    if code.lower().startswith("nf_"):
        return code[3:].upper().startswith("ZZ")
    return code[2:5] == "999"


def known(code):
    """(name, starting price) of a Sina or Snowball code in any letter case."""
    bare = code[3:] if code.startswith("nf_") else code
    for key, value in KNOWN.items():
        if key.lower() == bare.lower():
            return value
    return "模拟" + bare, round(random.Random(bare.lower()).uniform(5, 500), 2)

# Switch name -> (parser of the control value, help text). The same names
# serve as command-line flags (with "-" for "_") and as /_control parameters.
SWITCHES = {
    "status": (int, "answer every service request with this HTTP status (0: normal)"),
    "error_code": (int, "Snowball batch answers carry this error_code (0: normal)"),
    "no_cookie": (int, "1: the token page sets no xq_a_token cookie"),
    "short_lines": (int, "1: Sina lines carry too few fields"),
    "slow": (float, "wait this many seconds before answering (past 3: the client times out)"),
    "index_futures": (int, "1: every futures line in the index futures layout "
                           "(CFFEX codes such as IF0 always are)"),
    "zero_price": (int, "1: every quote has a price of 0, as before the day's first trade"),
    "fail": (str, "these services answer HTTP 503, comma-separated: snowball, sina, "
                  "tencent (0: none)"),
    "token_uses": (int, "each token answers this many batch requests, then HTTP 400 with "
                        "the text error_code \"400016\" (0: tokens never expire)"),
    "name_prefix": (str, "put this text before every name, such as markup a ticker must "
                         "show as text (0: none)"),
}


class Market:
    """Previous and current price per code, moving on every request."""

    def __init__(self):
        self.lock = threading.Lock()
        self.prices = {}

    def tick(self, code):
        with self.lock:
            if code not in self.prices:
                previous = known(code)[1]
                self.prices[code] = [previous, previous]
            previous, current = self.prices[code]
            current = round(max(0.01, current * (1 + random.uniform(-0.004, 0.004))), 2)
            self.prices[code][1] = current
            return previous, current


class State:
    def __init__(self, args):
        self.switches = {name: getattr(args, name) for name in SWITCHES}
        self.tags = args.tags
        self.tokens = {}  # token -> batch requests answered with it
        self.market = Market()
        self.lock = threading.Lock()

    def get(self, name):
        with self.lock:
            return self.switches[name]


def stock_line(code, name, previous, current):
    opened = round(previous * 1.001, 2)
    fields = [opened, previous, current, max(opened, current), min(opened, current),
              max(0.0, round(current - 0.01, 2)), current, 1234567, round(current * 1234567, 3)]
    book = [v for i in range(5)
            for v in (100 * (i + 1), max(0.0, round(current - 0.01 * (i + 1), 2)))]
    book += [v for i in range(5) for v in (100 * (i + 1), round(current + 0.01 * (i + 1), 2))]
    rest = ",".join(f"{v:.3f}" if isinstance(v, float) else str(v) for v in fields + book)
    return f'var hq_str_{code}="{name},{rest},{time.strftime("%Y-%m-%d,%H:%M:%S")},00";'


def index_futures_line(name, previous, current):
    # The open comes first; field 3 is the latest price, 8 the settlement (0
    # during the session), 10 the limit-down price, 14 the previous settlement.
    opened = round(previous * 1.001, 1)
    head = [opened, max(opened, current), min(opened, current), current, 50000,
            round(current * 50000 * 300, 3), 130000.0, 0.0, 0.0, round(previous * 1.1, 1),
            round(previous * 0.9, 1), 0.0, 0.0, round(previous * 1.0004, 1), previous, 131000.0,
            round((opened + current) / 2, 1)]
    book = [1, 0.0, 0, 0.0, 0, 0.0, 0, 0.0, 0, current, 1, 0.0, 0, 0.0, 0, 0.0, 0, 0.0, 0]
    tail = [time.strftime("%Y-%m-%d"), time.strftime("%H:%M:%S"), 100, 1] + [""] * 8
    fields = head + book + tail + [round(current - 0.2, 1)]
    return ",".join(f"{v:.3f}" if isinstance(v, float) else str(v) for v in fields) + f",{name}"


def futures_line(code, name, previous, current):
    # Field 8 is the latest price, field 10 the previous settlement.
    opened = round(previous * 1.001, 2)
    fields = [time.strftime("%H%M%S"), opened, max(opened, current), min(opened, current),
              "0.00", max(0.0, round(current - 0.5, 2)), round(current + 0.5, 2), current,
              round((previous + current) / 2, 2), previous, 12, 34, 123456, 7890,
              "沪", name.replace("连续", ""), time.strftime("%Y-%m-%d"), 1]
    rest = ",".join(f"{v:.2f}" if isinstance(v, float) else str(v) for v in fields)
    return f'var hq_str_{code}="{name},{rest}";'


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, as the client expects
    state: State = None

    def log_message(self, *args):
        pass  # every request is printed in full by log_request_lines

    def log_request_lines(self):
        lines = [f"{self.command} {self.path}"]
        lines += [f"    {name}: {value}" for name, value in self.headers.items()]
        print("\n".join(lines), flush=True)

    def answer(self, status, body, content_type="text/plain; charset=utf-8", headers=()):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        try:
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True  # the client gave up (see --slow)

    def do_GET(self):
        self.log_request_lines()
        for pattern, route in ROUTES:
            match = re.fullmatch(pattern, self.path)
            if match:
                if route is not Handler.control:
                    delay = self.state.get("slow")
                    if delay > 0:
                        time.sleep(delay)
                    status = self.state.get("status")
                    if status and status != 200:
                        return self.answer(status, f"simulated failure {status}")
                    if SERVICE.get(route) in self.state.get("fail").split(","):
                        return self.answer(503, f"simulated failure of {SERVICE[route]}")
                return route(self, *match.groups())
        self.answer(404, "not found")

    def control(self, query):
        params = urllib.parse.parse_qs(query or "")
        with self.state.lock:
            for name, values in params.items():
                if name in SWITCHES:
                    self.state.switches[name] = SWITCHES[name][0](values[-1])
            text = json.dumps(self.state.switches)
        print(f"switches: {text}", flush=True)
        self.answer(200, text + "\n", "application/json")

    def price(self, code):
        """(previous, current) of a code; current is 0 before the first trade."""
        previous, current = self.state.market.tick(code)
        return previous, 0.0 if self.state.get("zero_price") else current

    def token_page(self):
        headers = []
        if not self.state.get("no_cookie"):
            token = secrets.token_hex(20)
            with self.state.lock:
                self.state.tokens[token] = 0
            headers.append(("Set-Cookie", f"xq_a_token={token}; path=/; HttpOnly"))
        self.answer(200, "<html><body>雪球行情</body></html>", "text/html; charset=utf-8", headers)

    def batch_quote(self, query):
        params = urllib.parse.parse_qs(query)
        cookie = self.headers.get("Cookie", "")
        token = re.search(r"xq_a_token=([^;]*)", cookie)
        token = token.group(1) if token else None
        uses = self.state.get("token_uses")
        with self.state.lock:
            valid = token in self.state.tokens
            expired = valid and 0 < uses <= self.state.tokens[token]
            if valid:
                self.state.tokens[token] += 1
        if expired:
            return self.answer(400, json.dumps(EXPIRED, ensure_ascii=False), "application/json")
        code = self.state.get("error_code") or (0 if valid else 400016)
        if code:
            body = {"data": None, "error_code": code,
                    "error_description": "遇到错误，请刷新页面或者重新登录帐号后再试"}
            return self.answer(200, json.dumps(body, ensure_ascii=False), "application/json")
        items = []
        for symbol in params.get("symbol", [""])[0].split(","):
            if unknown(symbol):
                continue  # the service leaves out a code it does not know
            previous, current = self.price(symbol.lower())
            percent = round((current - previous) / previous * 100, 2)
            opened = round(previous * 1.001, 2)
            items.append({"market": {"status": "交易中"}, "quote": {
                "symbol": symbol, "name": self.name_of(symbol),
                "current": current, "percent": percent, "chg": round(current - previous, 2),
                "open": opened, "high": max(opened, current), "low": min(opened, current),
                "last_close": previous, "timestamp": int(time.time() * 1000)}})
        body = {"data": {"items": items, "items_size": len(items)},
                "error_code": 0, "error_description": ""}
        self.answer(200, json.dumps(body, ensure_ascii=False), "application/json")

    def sina(self, _number, codes):
        lines = []
        for code in urllib.parse.unquote(codes).split(","):
            futures = code.startswith("nf_")
            if unknown(code):
                lines.append(f'var hq_str_{code}="";')
                continue
            name = self.name_of(code)
            previous, current = self.price(code)
            if self.state.get("short_lines"):
                lines.append(f'var hq_str_{code}="{name},{current}";')
            elif futures and (self.state.get("index_futures") or CFFEX.fullmatch(code[3:])):
                lines.append(f'var hq_str_{code}="{index_futures_line(name, previous, current)}";')
            else:
                make = futures_line if futures else stock_line
                lines.append(make(code, name, previous, current))
        body = "".join(line + "\n" for line in lines).encode("gbk", errors="replace")
        self.answer(200, body, "application/javascript; charset=GBK")

    def name_of(self, code):
        prefix = self.state.get("name_prefix")
        return ("" if prefix == "0" else prefix) + known(code)[0]

    def tags(self, owner, repo, _query):
        del owner, repo  # any repository has the same tags here
        body = [{"name": name, "commit": {"sha": secrets.token_hex(20)}} for name in self.state.tags]
        self.answer(200, json.dumps(body), "application/json")


def tencent_quote(handler, codes):
    tencent.quote(handler, codes, handler.name_of)


ROUTES = [
    (r"/_control(?:\?(.*))?", Handler.control),
    (r"/hq", Handler.token_page),
    (r"/v5/stock/batch/quote\.json\?(.*)", Handler.batch_quote),
    (r"/rn=(\d+)/&list=(.*)", Handler.sina),
    (r"/q=(.*)", tencent_quote),
    (r"(?:/api/v5)?/repos/([^/?]+)/([^/?]+)/tags(?:\?(.*))?", Handler.tags),
]

# The service each route stands for, for the switch "fail".
SERVICE = {Handler.token_page: "snowball", Handler.batch_quote: "snowball",
           Handler.sina: "sina", tencent_quote: "tencent"}


def endpoints_section(port):
    base = f"http://127.0.0.1:{port}"
    values = [("snowball_web", base), ("snowball_api", base), ("sina_hq", base),
              ("sina_w", base), ("tencent", base), ("update_gitee", base + "/api/v5"),
              ("update_github", base)]
    return "\n".join(["[endpoints]"] + [f"{key} = {value}" for key, value in values])


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0, help="port to listen on (0: any free one)")
    parser.add_argument("--tags", nargs="+", default=["2.0.4.0", "2.0.3.0", "2.0.2.0"],
                        help="release tag names, greatest first")
    for name, (kind, text) in SWITCHES.items():
        parser.add_argument("--" + name.replace("_", "-"), dest=name, type=kind, default=kind(0),
                            help=text)
    args = parser.parse_args()

    Handler.state = State(args)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    print("Paste into user_data.ini:\n", flush=True)
    print(endpoints_section(port) + "\n", flush=True)
    print(f"Switches while running: http://127.0.0.1:{port}/_control?slow=4&status=0 ...\n",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
