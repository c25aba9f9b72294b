#!/bin/sh
# Regenerates the workbooks of this folder: formulas whose writers compute
# nothing, store stand-ins as their results and mark them to be calculated
# when the workbook is opened (XlsxWriter, Spreadsheet::WriteExcel,
# JExcelApi), and each sheet "as shown" by Gnumeric, which calculates them
# (<file>-<sheet>.csv). The date workbooks use TODAY() only where it gives
# the same on any later day.
#
# Needs Debian's python3-xlsxwriter, libspreadsheet-writeexcel-perl,
# libjexcelapi-java, default-jdk-headless and gnumeric, which only the
# machine that makes the fixtures has; CI only reads the committed files.
set -eu

OUT=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

/usr/bin/python3 "$OUT/make_xlsxwriter.py" "$OUT/standins-xlsxwriter.xlsx"
perl "$OUT/make_writeexcel.pl" "$OUT/standins-writeexcel.xls"
javac -d "$WORK" -cp /usr/share/java/jxl.jar "$OUT/MakeJxl.java"
java -cp "/usr/share/java/jxl.jar:$WORK" MakeJxl "$OUT/standins-jxl.xls" "$OUT/standins-jxl-copy.xls"
# Formulas on dates in each date system.
for system in 1900 1904; do
  /usr/bin/python3 "$OUT/make_dates_xlsxwriter.py" "$OUT/standins-dates$system-xlsxwriter.xlsx" $system
  perl "$OUT/make_dates_writeexcel.pl" "$OUT/standins-dates$system-writeexcel.xls" $system
done

for f in standins-xlsxwriter.xlsx standins-writeexcel.xls standins-jxl.xls standins-jxl-copy.xls \
         standins-dates1900-xlsxwriter.xlsx standins-dates1900-writeexcel.xls \
         standins-dates1904-xlsxwriter.xlsx standins-dates1904-writeexcel.xls; do
  ssconvert --recalc -S -T Gnumeric_stf:stf_assistant -O "format=preserve separator=, quoting-mode=auto" "$OUT/$f" "$OUT/${f%.*}-%s.csv" 2>/dev/null
done
