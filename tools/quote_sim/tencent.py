"""Tencent's plain-text quote line for the quote simulator.

GET /q=sh600519,sz000001 answers one GBK line per code,
v_sh600519="1~name~600519~price~previous close~open~...";, fields separated
by "~" (3 price, 4 previous close, 5 open, 30 time yyyyMMddHHmmss, 31 change,
32 change percent, 33 high, 34 low). A code that is not a stock code with
its market (sh, sz, bj and six digits) answers v_pv_none_match="1";.
"""

import re
import time
import urllib.parse

STOCK_CODE = re.compile(r"(sh|sz|bj)(\d{6})")


def line(code, name, previous, current):
    opened = round(previous * 1.001, 2)
    fields = [""] * 50
    fields[0] = "1"
    fields[1] = name
    fields[2] = code[2:]
    fields[3], fields[4], fields[5] = f"{current:.2f}", f"{previous:.2f}", f"{opened:.2f}"
    fields[6] = "123456"
    fields[30] = time.strftime("%Y%m%d%H%M%S")
    fields[31] = f"{current - previous:.2f}"
    fields[32] = f"{(current - previous) / previous * 100:.2f}" if previous else "0.00"
    fields[33] = f"{max(opened, current):.2f}"
    fields[34] = f"{min(opened, current):.2f}"
    return f'v_{code}="{"~".join(fields)}";'


def quote(handler, codes, name_of):
    """Answers through the simulator's `handler`, which prices the codes."""
    lines = []
    for code in urllib.parse.unquote(codes).split(","):
        if not STOCK_CODE.fullmatch(code):
            lines.append('v_pv_none_match="1";')
            continue
        previous, current = handler.price(code)
        lines.append(line(code, name_of(code), previous, current))
    body = "".join(text + "\n" for text in lines).encode("gbk", errors="replace")
    handler.answer(200, body, "text/html; charset=GBK")
