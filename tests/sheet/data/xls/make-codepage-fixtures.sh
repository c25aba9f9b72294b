#!/bin/sh
# Regenerates the Excel 95 files of East Asian and other code pages
# (codepage-<page>-95.xls) and their expected display texts.
#
# Gnumeric writes an Excel 95 file in the Windows code page of the language
# it runs in (Japanese 932, Simplified Chinese 936, Korean 949, Traditional
# Chinese 950, Russian 1251, Greek 1253): the sheet names, texts, number
# formats and font names are byte strings in that code page. The languages
# are built with localedef into a throwaway folder. LibreOffice exports each
# sheet "as shown" as CSV (<file>-<sheet>.csv, UTF-8): the texts a reader of
# the .xls file must show.
#
# Needs LibreOffice, Gnumeric and openpyxl, which only the machine that makes
# the fixtures has; CI only reads the committed files:
#   apt-get install -y --no-install-recommends libreoffice-calc-nogui gnumeric python3-openpyxl locales
set -eu

OUT=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home"
mkdir -p "$HOME" "$WORK/locales" "$WORK/out"
CSV_FILTER='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'

# page, language, sheet name, texts, a number format with a word of the language
/usr/bin/python3 - "$WORK" <<'PY'
import os
import sys
from openpyxl import Workbook
from openpyxl.styles import Font
books = [
    ("932", "ja_JP", "漢字名", ["漢字名のテスト", "ｶﾀｶﾅ と ひらがな", "全角　スペース"], '#,##0"円"', "ＭＳ Ｐゴシック"),
    ("936", "zh_CN", "数据", ["汉字测试", "简体中文，标点。"], '0"元"', "宋体"),
    ("949", "ko_KR", "데이터", ["한글 시험", "가나다라"], '0"원"', "굴림"),
    ("950", "zh_TW", "資料", ["漢字測試", "繁體中文"], '0"元"', "新細明體"),
    ("1251", "ru_RU", "Данные", ["Привет, мир", "Ёлка"], '0" руб."', "Arial"),
    ("1253", "el_GR", "Δεδομένα", ["Ελληνικά", "άέήίόύώ"], '0" ευρώ"', "Arial"),
]
for page, lang, sheet, texts, fmt, font in books:
    wb = Workbook()
    ws = wb.active
    ws.title = sheet
    ws.append(["text", "number"])
    for i, t in enumerate(texts, 1):
        ws.append([t, 1000 * i + 0.25])
        ws.cell(i + 1, 1).font = Font(name=font)
        ws.cell(i + 1, 2).number_format = fmt
    wb.save(os.path.join(sys.argv[1], "codepage-%s.xlsx" % page))
    with open(os.path.join(sys.argv[1], "codepage-%s.lang" % page), "w") as f:
        f.write(lang)
PY
cd "$WORK"
for source in codepage-*.xlsx; do
  page=${source#codepage-}
  page=${page%.xlsx}
  lang=$(cat "codepage-$page.lang")
  [ -d "locales/$lang.UTF-8" ] || localedef -i "$lang" -f UTF-8 "locales/$lang.UTF-8"
  LOCPATH="$WORK/locales" LC_ALL="$lang.UTF-8" LANG="$lang.UTF-8" \
    ssconvert -T Gnumeric_Excel:excel_biff7 "$source" "out/codepage-$page-95.xls"
done
soffice --headless --convert-to "$CSV_FILTER" --outdir out out/codepage-*-95.xls
rm -f "$OUT"/codepage-*-95*.xls "$OUT"/codepage-*-95-*.csv
cp out/*.xls out/*.csv "$OUT/"
ls -l "$OUT"/codepage-*
