#!/usr/bin/python3
"""Reads a protocol .docx with python-docx and prints what a reader sees as JSON."""
import json
import sys

import docx
from docx.enum.section import WD_ORIENT
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.table import _Cell


def align(paragraph):
    a = paragraph.alignment
    if a is None or a == WD_ALIGN_PARAGRAPH.LEFT:
        return "left"
    if a == WD_ALIGN_PARAGRAPH.CENTER:
        return "centre"
    return str(a)


def pt(length):
    return None if length is None else round(length.pt, 2)


def runs_format(paragraph):
    runs = [r for r in paragraph.runs if r.text]
    return {
        "bold": [bool(r.bold) for r in runs],
        "size": [pt(r.font.size) for r in runs],
    }


def main(path):
    d = docx.Document(path)
    s = d.sections[0]
    out = {
        "page": {
            "landscape": s.orientation == WD_ORIENT.LANDSCAPE,
            "width": pt(s.page_width), "height": pt(s.page_height),
            "left": pt(s.left_margin), "right": pt(s.right_margin),
            "top": pt(s.top_margin), "bottom": pt(s.bottom_margin),
        },
        "paragraphs": [dict(text=p.text, align=align(p), **runs_format(p)) for p in d.paragraphs],
        "body": [child.tag.split("}")[1] for child in d.element.body.iterchildren()],
        "tables": [],
    }
    for t in d.tables:
        rows = []
        # Cells straight from the rows' XML: python-docx's row.cells rescans the whole table.
        for tr in t._tbl.tr_lst:
            cells = [_Cell(tc, t) for tc in tr.tc_lst]
            rows.append({
                "texts": [c.text for c in cells],
                "align": sorted({align(p) for c in cells for p in c.paragraphs}),
                "bold": sorted({b for c in cells for p in c.paragraphs for b in runs_format(p)["bold"]}),
                "size": sorted({z for c in cells for p in c.paragraphs for z in runs_format(p)["size"]},
                               key=lambda v: -1 if v is None else v),
            })
        out["tables"].append({
            "widths": [pt(c.width) for c in t.columns],
            "rows": rows,
        })
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
