#!/usr/bin/env python3
"""Prints what a workbook holds, one line per fact, for the spreadsheet export's tests:

  sheet NAME
  pane ROWS                  rows frozen at the top of the sheet
  CELL n VALUE FORMAT bold   a number with its number format (bold when it is)
  CELL s TEXT bold           a text
"""
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
BUILTIN = {0: "General", 1: "0", 2: "0.00", 3: "#,##0", 4: "#,##0.00", 14: "mm-dd-yy"}


def main(path):
    z = zipfile.ZipFile(path)
    strings = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
            strings.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    styles = ET.fromstring(z.read("xl/styles.xml"))
    numfmts = dict(BUILTIN)
    for f in styles.findall("m:numFmts/m:numFmt", NS):
        numfmts[int(f.get("numFmtId"))] = f.get("formatCode")
    fonts = [f.find("m:b", NS) is not None for f in styles.findall("m:fonts/m:font", NS)]
    xfs = []
    for xf in styles.findall("m:cellXfs/m:xf", NS):
        xfs.append((numfmts.get(int(xf.get("numFmtId", "0")), "?"),
                    fonts[int(xf.get("fontId", "0"))]))
    wb = ET.fromstring(z.read("xl/workbook.xml"))
    rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels}
    for sheet in wb.findall("m:sheets/m:sheet", NS):
        print("sheet", sheet.get("name"))
        target = targets[sheet.get("{%s}id" % NS["r"])]
        ws = ET.fromstring(z.read("xl/" + target.lstrip("/").replace("xl/", "")))
        pane = ws.find("m:sheetViews/m:sheetView/m:pane", NS)
        if pane is not None and pane.get("state") == "frozen":
            print("pane", pane.get("ySplit"))
        for c in ws.iter("{%s}c" % NS["m"]):
            fmt, bold = xfs[int(c.get("s", "0"))]
            v = c.find("m:v", NS)
            b = " bold" if bold else ""
            if c.get("t") == "s":
                print(c.get("r"), "s", strings[int(v.text)] + b)
            elif c.get("t") in ("str", "inlineStr"):
                print(c.get("r"), "s", "".join(c.itertext()) + b)
            elif v is not None:
                print(c.get("r"), "n", v.text, fmt + b)


if __name__ == "__main__":
    main(sys.argv[1])
