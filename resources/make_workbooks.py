#!/usr/bin/python3
"""Makes the evaluation-sheet template and the example sheet that ship with the
program. Run:  /usr/bin/python3 resources/make_workbooks.py
Needs python3-xlwt, LibreOffice (soffice) and python3-uno; the made files are committed.
xlwt writes the cells and freezes the headings; LibreOffice adds what only a spreadsheet
program writes (validation, column formats, page setup) and saves the Excel 97-2003 files."""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
from workbooks import HEADINGS, save_in_libreoffice, write_xls  # noqa: E402

SHEET = "Відомість"

# One short line each, so the instruction reads at a glance.
TITLE = ["Оціночна відомість. Рядок 2: з колонки F назви предметів, останньою — клітинка «*».",
         "«*» усередині назви переносить її на наступний рядок додатку.",
         "Випускники — з рядка 3. Стать — «ч» або «ж»; оцінка — від 1 до 12 або слово зі списку."]

SUBJECTS = ["Українська мова", "Зарубіжна література", "Історія України", "Математика", "Інформатика",
            "Фізика*і астрономія", "Охорона праці", "Основи галузевої економіки", "Фізична культура",
            "Матеріалознавство", "Технологія*приготування їжі", "Виробниче навчання", "Виробнича практика"]

# A subject's heading wraps between words, never inside one (a bold letter is about 1.2 widths).
WIDTHS = [10, 36, 7, 7, 10] + [max(14, round(1.2 * max(map(len, s.split()))) + 2) for s in SUBJECTS]

# The mark words the program knows (the keys of FillDictionaries in src/core/data/Pupil.cpp).
MARK_WORDS = ["на", "зв", "зар", "зв.", "зар.", "зарах", "зарах.", "звільн", "звільн."]

# Room for a big group and for subjects added by inserting columns.
LAST_ROW = 500
GENDER_COLUMN = "C"
MARK_COLUMNS = "F:AZ"
TEXT_COLUMNS = [0, 3, 4]  # registration number, series, number: "00012345" keeps its zeros


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def finish(doc, title_lines):
    """What xlwt cannot write: text columns, the instruction spread over the header,
    drop-down lists with a refusal in words, landscape one page wide with grid lines."""
    from com.sun.star.lang import Locale
    from com.sun.star.sheet.ValidationAlertStyle import STOP
    from com.sun.star.sheet.ValidationType import LIST
    from com.sun.star.table.CellHoriJustify import CENTER as MIDDLE, LEFT
    from com.sun.star.table.CellVertJustify import CENTER

    sheet = doc.Sheets.getByName(SHEET)
    formats = doc.NumberFormats
    text = formats.queryKey("@", Locale(), False)
    if text < 0:
        text = formats.addNew("@", Locale())
    for c in TEXT_COLUMNS:
        sheet.Columns.getByIndex(c).NumberFormat = text
    # Centred, the numbers and the words of a mark column line up.
    sheet.getCellRangeByName(GENDER_COLUMN + ":" + GENDER_COLUMN).HoriJustify = MIDDLE
    sheet.getCellRangeByName(MARK_COLUMNS).HoriJustify = MIDDLE

    last_column = column_name(len(HEADINGS) + len(SUBJECTS))  # the "*" column
    title = sheet.getCellRangeByName("A1:%s1" % last_column)
    title.merge(True)
    title.HoriJustify = LEFT
    title.VertJustify = CENTER
    title.IsTextWrapped = True
    sheet.Rows.getByIndex(0).Height = 150 + 450 * title_lines  # 1/100 mm: a bold 10 pt line and a margin

    def validate(columns, items, error_title, error):
        first, last = columns.split(":")
        target = sheet.getCellRangeByName("%s3:%s%d" % (first, last, LAST_ROW))
        rule = target.Validation
        rule.Type = LIST
        rule.ShowList = 1  # as listed, not sorted
        rule.setFormula1(";".join('"%s"' % i for i in items))
        rule.IgnoreBlankCells = True
        rule.ShowErrorMessage = True
        rule.ErrorAlertStyle = STOP
        rule.ErrorTitle = error_title
        rule.ErrorMessage = error
        target.Validation = rule

    validate(GENDER_COLUMN + ":" + GENDER_COLUMN, ["ч", "ж"], "Стать",
             "Виберіть стать зі списку: «ч» (чоловіча) або «ж» (жіноча).")
    validate(MARK_COLUMNS, [str(m) for m in range(1, 13)] + MARK_WORDS, "Оцінка",
             "Виберіть оцінку зі списку: число від 1 до 12 або одне зі слів %s."
             % ", ".join("«%s»" % w for w in MARK_WORDS))

    style = doc.StyleFamilies.getByName("PageStyles").getByName(sheet.PageStyle)
    if not style.IsLandscape:
        size = style.Size
        size.Width, size.Height = size.Height, size.Width
        style.Size = size
        style.IsLandscape = True
    style.ScaleToPagesX = 1
    style.ScaleToPagesY = 0  # as many pages down as the group needs
    style.PrintGrid = True  # a paper table without lines is hard to follow


def make(rows, title_lines, filter_name, target):
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "source.xls")
        # The headings stay in view while scrolling down the group.
        write_xls(source, [(SHEET, rows)], SHEET, WIDTHS, frozen_rows=2)
        save_in_libreoffice(source, [(filter_name, os.path.join(HERE, target))],
                            lambda doc: finish(doc, title_lines))


def template():
    rows = [["\n".join(TITLE)], HEADINGS + SUBJECTS + ["*"]]
    # An Excel 97-2003 template: opening it starts a new workbook.
    make(rows, len(TITLE), "MS Excel 97 Vorlage/Template", "Шаблон вiдомостi.xlt")


def example():
    marks = [
        ("0001", "Коваленко Ірина Петрівна", "ж", [10, 11, 9, 8, 12, 10, 11, 9, 12, 10, 11, 12, "зарах."]),
        ("0002", "Шевченко Андрій Іванович", "ч", [7, 6, 8, 5, 9, 7, 8, 6, "зв", 7, 8, 9, "зарах"]),
        ("0003", "Бондаренко_Левченко Олена Миколаївна", "ж", [12, 12, 11, 12, 12, 11, 12, 12, 12, 11, 12, 12, "зар"]),
        ("0004", "Ткаченко Максим Олегович", "ч", [4, 5, 3, 4, 6, 5, 4, 3, 7, 4, 5, 6, "зар."]),
        ("0005", "Кравченко Софія Андріївна", "ж", [9, 10, 8, 9, 10, 9, 10, 8, "зв.", 9, 10, 11, "зар"]),
        ("0006", "Олійник Дмитро Сергійович", "ч", [2, 1, 3, 2, 4, 3, 2, 1, 5, 2, 3, 4, "на"]),
        ("0007", "Мельник Анна Вікторівна", "ж", [8, 9, 7, 8, 9, 8, 9, 7, 10, 8, "на", 10, "зарах."]),
        ("0008", "Поліщук Богдан Романович", "ч", [6, 7, 5, 6, 7, 6, 7, 5, "звільн", 6, 7, 8, "зарах."]),
        ("0009", "Савченко Марія Олександрівна", "Жінка", [11, 10, 12, 11, 10, 12, 11, 10, "звільн.", 11, 12, 10, "зарах."]),
        ("0010", "Руденко Тарас Павлович", "ч", [5, 6, 4, 5, 6, 5, 6, 4, 8, 5, 6, 7, "зарах."]),
        ("0011", "Лисенко Юлія Степанівна", "ж", [10, 9, 11, 10, 9, 11, 10, 9, 11, 10, 9, 11, "зарах."]),
        ("0012", "Гончаренко Віктор Якович", "Ч", [3, 4, 2, 3, 5, 4, 3, 2, 6, 3, 4, 5, "зарах."]),
    ]
    rows = [["Оціночна відомість групи 21 (приклад)"], HEADINGS + SUBJECTS + ["*"]]
    for i, (reg, fio, gender, m) in enumerate(marks):
        # The last number starts with zeros, as some do: the text column keeps them.
        number = "001234" if i == len(marks) - 1 else "%06d" % (123450 + i)
        rows.append([reg, fio, gender, "ВА", number] + m)
    make(rows, 1, "MS Excel 97", "Приклад відомості.xls")


if __name__ == "__main__":
    template()
    example()
