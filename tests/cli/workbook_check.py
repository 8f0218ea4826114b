#!/usr/bin/env python3
"""Reads an exported workbook with openpyxl, a reader of its own, and compares
it with the CSV the same export writes with --quote --encoding utf-8: every
row holds the fields of its line, decoded, each cell typed and formatted as
text; the sheets are "Faktury", "Faktury 2" and on.

    workbook_check.py CSV WORKBOOK...
"""
import csv
import re
import sys

import openpyxl


# The format's escape for a character XML cannot hold (and for a text that
# reads as such an escape), which Excel decodes and openpyxl hands on as it is.
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def unescaped(text):
    return ESCAPE.sub(lambda match: chr(int(match.group(1), 16)), text)


def csv_lines(name):
    with open(name, newline="", encoding="utf-8") as file:
        lines = list(csv.reader(file, delimiter=";", quotechar='"', strict=True))
    for number, fields in enumerate(lines, 1):
        # Every field ends with ";": the last of the reader's is always empty.
        if not fields or fields[-1] != "":
            sys.exit(f"{name}: line {number} does not end with ';'")
    return [fields[:-1] for fields in lines]


def without_trailing_empties(cells):
    cells = list(cells)
    while cells and cells[-1] == "":
        cells.pop()
    return cells


def check(workbook_name, expected):
    # Opened as a file, openpyxl reads a workbook whatever its name.
    workbook = openpyxl.load_workbook(open(workbook_name, "rb"), read_only=True)
    names = workbook.sheetnames
    wanted_names = ["Faktury"] + [f"Faktury {n}" for n in range(2, len(names) + 1)]
    if names != wanted_names:
        sys.exit(f"sheets {names}, expected {wanted_names}")
    rows = []
    for sheet in workbook.worksheets:
        sheet_rows = []
        for row in sheet.iter_rows():
            cells = []
            for cell in row:
                if cell.value is None:
                    cells.append("")
                    continue
                if cell.data_type != "s" or cell.number_format != "@":
                    sys.exit(f"{sheet.title}!{cell.coordinate}: type {cell.data_type}, "
                             f"format {cell.number_format}, value {cell.value!r}")
                cells.append(unescaped(cell.value))
            sheet_rows.append(without_trailing_empties(cells))
        # Lines of empty fields only give rows without cells, which the
        # reader does not count at the sheet's end.
        if sheet is not workbook.worksheets[-1]:
            sheet_rows += [[]] * (1048576 - len(sheet_rows))
        rows += sheet_rows
    rows += [[]] * (len(expected) - len(rows))
    if len(rows) != len(expected):
        sys.exit(f"{len(rows)} rows, {len(expected)} lines")
    for number, (cells, fields) in enumerate(zip(rows, expected), 1):
        if cells != without_trailing_empties(fields):
            sys.exit(f"line {number}:\n workbook {cells!r}\n csv      {fields!r}")
    return f"{len(rows)} rows in {len(names)} sheets"


def main():
    expected = csv_lines(sys.argv[1])
    for workbook_name in sys.argv[2:]:
        try:
            found = check(workbook_name, expected)
        except Exception as error:  # a workbook the reader cannot read
            sys.exit(f"{workbook_name}: {error!r}")
        print(f"{workbook_name}: {found}, every field as in the CSV")


if __name__ == "__main__":
    main()
