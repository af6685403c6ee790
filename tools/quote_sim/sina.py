"""Sina's quote lines for the quote simulator, one layout per kind of code.

Each builder gets the code as asked for, its name, the previous and current
price, and the time of the answer (an aware datetime); each returns the
whole line, var hq_str_CODE="...";.
"""

import clock


def _text(values, decimals):
    return ",".join(f"{v:.{decimals}f}" if isinstance(v, float) else str(v) for v in values)


def stock_line(code, name, previous, current, at):
    """A-shares: name, open, previous close, price, high, low, ..., the order
    book, date and time in China (fields 30, 31)."""
    china = at.astimezone(clock.CHINA)
    opened = round(previous * 1.001, 2)
    fields = [opened, previous, current, max(opened, current), min(opened, current),
              max(0.0, round(current - 0.01, 2)), current, 1234567, round(current * 1234567, 3)]
    book = [v for i in range(5)
            for v in (100 * (i + 1), max(0.0, round(current - 0.01 * (i + 1), 2)))]
    book += [v for i in range(5) for v in (100 * (i + 1), round(current + 0.01 * (i + 1), 2))]
    return (f'var hq_str_{code}="{name},{_text(fields + book, 3)},'
            f'{china:%Y-%m-%d,%H:%M:%S},00";')


def hong_kong_line(code, name, previous, current, at):
    """rt_hk: English name, name, open, previous close, high, low, price,
    change, percent, ..., date and time in Hong Kong (fields 17, 18)."""
    hong_kong = at.astimezone(clock.CHINA)
    opened = round(previous * 1.001, 3)
    fields = [opened, previous, max(opened, current), min(opened, current), current,
              round(current - previous, 3), round((current - previous) / previous * 100, 3),
              current, round(current + 0.2, 3), round(current * 2.4e7, 3), 24000000, 12.4, 0.0,
              round(previous * 1.5, 3), round(previous * 0.7, 3)]
    return (f'var hq_str_{code}="{code[5:]},{name},{_text(fields, 3)},'
            f'{hong_kong:%Y/%m/%d,%H:%M:%S}";')


def us_line(code, name, previous, current, at):
    """gb_: name, price, percent, the update in China time, change, open,
    high, low, ..., two New York times (24, 25), previous close (26)."""
    new_york = clock.new_york(at)
    zone = "EDT" if new_york.utcoffset().total_seconds() == -4 * 3600 else "EST"
    stamp = f"{new_york:%b %d %I:%M%p} {zone}"
    opened = round(previous * 1.001, 2)
    head = [current, round((current - previous) / previous * 100, 2)]
    body = [round(current - previous, 4), opened, max(opened, current), min(opened, current),
            round(previous * 1.3, 4), round(previous * 0.7, 4), 37329226, 61226827,
            round(current * 1.5e10, 2), 7.93, 34.81, 0.0, 0.0, 0.26, 0.0, 14681140000, 63,
            current, 0.0, 0.0, stamp, stamp, previous, 0, 1, new_york.year]
    return (f'var hq_str_{code}="{name},{_text(head[:1], 4)},{_text(head[1:], 2)},'
            f'{at.astimezone(clock.CHINA):%Y-%m-%d %H:%M:%S},{_text(body, 4)}";')


def index_futures_body(name, previous, current, at):
    """China Financial Futures Exchange lines: the open comes first; field 3
    is the latest price, 8 the settlement (0 during the session), 10 the
    limit-down price, 14 the previous settlement; the name comes last."""
    china = at.astimezone(clock.CHINA)
    opened = round(previous * 1.001, 1)
    head = [opened, max(opened, current), min(opened, current), current, 50000,
            round(current * 50000 * 300, 3), 130000.0, 0.0, 0.0, round(previous * 1.1, 1),
            round(previous * 0.9, 1), 0.0, 0.0, round(previous * 1.0004, 1), previous, 131000.0,
            round((opened + current) / 2, 1)]
    book = [1, 0.0, 0, 0.0, 0, 0.0, 0, 0.0, 0, current, 1, 0.0, 0, 0.0, 0, 0.0, 0, 0.0, 0]
    tail = [f"{china:%Y-%m-%d}", f"{china:%H:%M:%S}", 100, 1] + [""] * 8
    return _text(head + book + tail + [round(current - 0.2, 1)], 3) + f",{name}"


def futures_line(code, name, previous, current, at):
    """Commodity futures: name, time HHMMSS, ..., field 8 the latest price,
    field 10 the previous settlement."""
    china = at.astimezone(clock.CHINA)
    opened = round(previous * 1.001, 2)
    fields = [f"{china:%H%M%S}", opened, max(opened, current), min(opened, current),
              "0.00", max(0.0, round(current - 0.5, 2)), round(current + 0.5, 2), current,
              round((previous + current) / 2, 2), previous, 12, 34, 123456, 7890,
              "沪", name.replace("连续", ""), f"{china:%Y-%m-%d}", 1]
    return f'var hq_str_{code}="{name},{_text(fields, 2)}";'
