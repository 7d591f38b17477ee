#!/usr/bin/python3
"""Reads back the workbook SheetExportTest wrote and checks it cell by cell, as a spreadsheet program
would see it: types ('s' text, 'n' number, 'd' date), values, number formats, the bold frozen header,
the autofilter and the sheet's name. Usage: check_sheet_export.py <workbook.xlsx>"""

import sys
from datetime import datetime

import openpyxl

HEADERS = ["序号", "基金代码", "基金名称", "单位净值", "周增长率", "类别", "净值日期", "更新时间"]
# (type, value, number format) per cell, rows in the order the grid showed them; None for an empty cell.
# The unit values show with four decimals, as the grid was told.
ROWS = [
    [("n", 3, "0"), ("s", "110022", None), ("s", "-3.45", None), ("n", -12.5, "0.0000"), None, ("n", 3, "0"),
     ("s", "2015-1-9", None), None],
    [("n", 2, "0"), ("s", "000002", None), ("s", "华夏成长混合", None), ("n", 0.5, "0.0000"), ("n", 2.0, "0.00"),
     ("n", 2, "0"), ("s", "2024-02-30", None), None],
    [("n", 1, "0"), ("s", "000001", None), ("s", '=HYPERLINK("http://x","a")', None), ("n", 1.2345, "0.0000"),
     ("n", -3.456, "0.00"), ("n", 1, "0"), ("d", datetime(2015, 1, 9), "yyyy-mm-dd"),
     ("d", datetime(2015, 1, 9, 17, 5, 9), "yyyy-mm-dd hh:mm:ss")],
]


def room(text):
    return sum(2 if ord(c) > 0xFF else 1 for c in text)


def shown(cell):
    """The text a spreadsheet program shows for the expected cell."""
    if cell is None:
        return ""
    kind, value, number_format = cell
    if kind == "d":
        return value.strftime("%Y-%m-%d %H:%M:%S" if "hh" in number_format else "%Y-%m-%d")
    if kind == "n" and number_format.startswith("0."):
        return f"{value:.{len(number_format) - 2}f}"
    return str(value)


def main(path):
    failures = []

    def expect(what, actual, wanted):
        if actual != wanted:
            failures.append(f"{what}: {actual!r}, expected {wanted!r}")

    book = openpyxl.load_workbook(path)
    expect("sheets", book.sheetnames, ["净值_排行__一_"])
    sheet = book.active
    expect("freeze pane", sheet.freeze_panes, "A2")
    expect("autofilter", sheet.auto_filter.ref, "A1:H4")
    expect("size", (sheet.max_row, sheet.max_column), (4, 8))
    for column, header in enumerate(HEADERS, start=1):
        cell = sheet.cell(1, column)
        expect(f"{cell.coordinate} header", (cell.data_type, cell.value, cell.font.b), ("s", header, True))
    for row, cells in enumerate(ROWS, start=2):
        for column, wanted in enumerate(cells, start=1):
            cell = sheet.cell(row, column)
            if wanted is None:
                expect(f"{cell.coordinate} empty", cell.value, None)
                continue
            kind, value, number_format = wanted
            expect(f"{cell.coordinate} type", cell.data_type, kind)
            expect(f"{cell.coordinate} value", cell.value, value)
            expect(f"{cell.coordinate} bold", bool(cell.font.b), False)
            if number_format:
                expect(f"{cell.coordinate} format", cell.number_format, number_format)
    for column, header in enumerate(HEADERS, start=1):
        letter = openpyxl.utils.get_column_letter(column)
        texts = [header] + [shown(cells[column - 1]) for cells in ROWS]
        width = sheet.column_dimensions[letter].width
        if width < max(room(text) for text in texts):
            failures.append(f"column {letter} is {width} wide, too narrow for {texts}")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
