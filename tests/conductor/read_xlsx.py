"""Prints an XLSX workbook as JSON, the way a spreadsheet reads it: per sheet the frozen cell, the filter, the
column widths, and each cell's type, value, whether it is a date and its number format."""

import datetime
import json
import sys

import openpyxl


def cell_json(cell):
    value = cell.value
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


workbook = openpyxl.load_workbook(sys.argv[1])
json.dump({"sheets": [sheet.title for sheet in workbook.worksheets],
           **{sheet.title: sheet_json(sheet) for sheet in workbook.worksheets}}, sys.stdout, ensure_ascii=False)
