# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints an XLSX workbook as JSON, the way a spreadsheet reads it: per sheet the frozen cell, the filter, the
column widths, and each cell's type, value, whether it is a date and its number format. With --sizes first, only
the sheets' names and the rows each holds, as its dimension says, for a workbook too big to read whole."""

import datetime
import json
import re
import sys

import openpyxl


# The format codes a character as _xHHHH_ (a literal underscore before such a sequence as _x005F_), and a
# spreadsheet reads it back as the character. openpyxl leaves the codes of inline strings, the cells the export
# writes, as they are; this reads them as a spreadsheet does.
CODED_CHARACTER = re.compile("_x([0-9A-Fa-f]{4})_")


def cell_json(cell):
    value = cell.value
    if isinstance(value, str):
        value = CODED_CHARACTER.sub(lambda match: chr(int(match.group(1), 16)), value)
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        value = value.isoformat()
    return {"type": cell.data_type, "value": value, "date": cell.is_date, "format": cell.number_format}


def sheet_json(sheet):
    return {
        "freeze": sheet.freeze_panes,
        "filter": sheet.auto_filter.ref,
        "widths": {letter: dimension.width for letter, dimension in sheet.column_dimensions.items()},
        "rows": [[cell_json(cell) for cell in row] for row in sheet.iter_rows()],
    }


if sys.argv[1] == "--sizes":
    workbook = openpyxl.load_workbook(sys.argv[2], read_only=True)
    json.dump({"sheets": [sheet.title for sheet in workbook.worksheets],
               "rows": {sheet.title: sheet.max_row for sheet in workbook.worksheets}}, sys.stdout, ensure_ascii=False)
else:
    workbook = openpyxl.load_workbook(sys.argv[1])
    json.dump({"sheets": [sheet.title for sheet in workbook.worksheets],
               **{sheet.title: sheet_json(sheet) for sheet in workbook.worksheets}}, sys.stdout, ensure_ascii=False)
