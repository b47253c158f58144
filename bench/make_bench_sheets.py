#!/usr/bin/python3
"""Writes the workbooks the benchmarks read: sheets of 30, 1,000 and 10,000
graduates by 20 subjects, each as .xls, .xlsx and .ods (the 1,000-graduate
.xlsx is also what the PDF export reads).
Run:  /usr/bin/python3 bench/make_bench_sheets.py build/bench-data
Needs python3-xlwt and LibreOffice (soffice)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
from workbooks import HEADINGS, make  # noqa: E402


def sheet(pupils, subjects):
    rows = [["Відомість"], HEADINGS + ["Предмет %d" % s for s in range(1, subjects + 1)] + ["*"]]
    for p in range(pupils):
        marks = [(p + s) % 12 + 1 if (p + s) % 17 else "зарах." for s in range(subjects)]
        rows.append(["%05d" % p, "Прізвище%d Ім'я По_батькові" % p, "ж" if p % 2 else "ч", "ВА", "%06d" % p] + marks)
    return [("Відомість", rows)]


if __name__ == "__main__":
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "bench-data")
    os.makedirs(out, exist_ok=True)
    make("small", sheet(30, 20), "Відомість", ["xls", "xlsx", "ods"], out)
    make("large", sheet(10000, 20), "Відомість", ["xls", "xlsx", "ods"], out)
    make("thousand", sheet(1000, 20), "Відомість", ["xls", "xlsx", "ods"], out)
