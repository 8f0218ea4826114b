#!/usr/bin/env python3
"""A straightforward KORVAN-to-CSV export, written plainly, as the benchmark's
yardstick: the same CSV as `korvan2csv-cli` without --sort.

    korvan2csv.py INVOICES DATE_FROM DATE_TO CSV
"""
import sys

RECORD_SIZE = 4642
NAME_PARTS = (32, 73, 114)
TEXT_FIELDS = (155, 176, 183, 204, 301, 4613)
ROWS = [409 + 106 * i for i in range(40)]

# The 18 Polish letters in Mazovia and in Windows-1250, in the same order.
MAZOVIA = bytes.fromhex("868d9192a4a29ea7a68f95909ca5a398a1a0")
WINDOWS_1250 = bytes.fromhex("b9e6eab3f1f39cbf9fa5c6caa3d1d38caf8f")
TO_WINDOWS_1250 = bytes.maketrans(MAZOVIA, WINDOWS_1250)

DAYS_IN_MONTH = (31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31)


def text_at(record, offset):
    length = record[offset]
    return record[offset + 1:offset + 1 + length]


def read_integer(piece):
    """The piece as an integer, or None when it is none."""
    s = piece.lstrip(" ")
    for prefix in ("0x", "0X", "$", "x", "X"):
        if s.startswith(prefix):
            digits = s[len(prefix):]
            if digits and all(c in "0123456789abcdefABCDEF" for c in digits):
                return int(digits, 16)
            return None
    digits = s[1:] if s[:1] in ("+", "-") else s
    if digits and all(c in "0123456789" for c in digits):
        return int(s)
    return None


def is_leap(year):
    return year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)


def date_value(text):
    """The day number of a DD-MM-YYYY text; 0 for no date; ValueError for no integer."""
    pieces = (text[6:10], text[3:5], text[0:2])
    numbers = []
    for piece in pieces:
        number = read_integer(piece)
        if number is None:
            raise ValueError("'%s' is not a valid integer value" % piece)
        numbers.append(number)
    year, month, day = numbers
    if not (1 <= year <= 9999 and 1 <= month <= 12):
        return 0
    days = list(DAYS_IN_MONTH)
    if is_leap(year):
        days[1] = 29
    if not 1 <= day <= days[month - 1]:
        return 0
    y = year - 1
    return y * 365 + y // 4 - y // 100 + y // 400 + sum(days[:month - 1]) + day - 693594


def record_date_value(record):
    day, month = record[19], record[20]
    year = record[21] | (record[22] << 8)
    return date_value("%02d-%02d-%d" % (day, month, year))


def csv_line(record):
    name = text_at(record, NAME_PARTS[0])
    for part, room in ((NAME_PARTS[1], 80), (NAME_PARTS[2], 120)):
        if len(name) < room:
            name += text_at(record, part)[:room - len(name)]
    fields = [name] + [text_at(record, offset) for offset in TEXT_FIELDS]
    for offset in ROWS:
        row = text_at(record, offset)
        if any(b > 0x20 for b in row):
            fields.append(row)
    return b"".join(field.translate(TO_WINDOWS_1250) + b";" for field in fields)


def main():
    invoices, date_from, date_to, output = sys.argv[1:5]
    first, last = date_value(date_from), date_value(date_to)
    lines = []
    with open(invoices, "rb") as f:
        while True:
            record = f.read(RECORD_SIZE)
            if len(record) < RECORD_SIZE:
                break
            value = record_date_value(record)
            if value == 0 or first <= value <= last:
                lines.append(csv_line(record) + b"\r\n")
    with open(output, "wb") as f:
        f.write(b"".join(lines))


if __name__ == "__main__":
    main()
