#!/bin/sh
# Runs the built program on every hostile input file (made by
# make-hostile.py into the folder given, or into hostile/ beside this script
# when none is) as a saved session loading the file's first sheet into an
# SQLite table of 20 text columns (the file's columns fill them in order),
# and prints per file: the exit status, the wall time, the peak
# memory and the program's message. Each run is held to 120 s and 4 GB of
# address space so that a runaway read cannot take the machine; the limits
# the program must keep are 30 s and 1 GB, and either a load or exit status
# 1 with a message naming the file and the real reason. A file of long texts
# of its own (longtexts-*) is held to its size and 350 MB: its sheet holds
# the texts once, and the load writes its rows every 64 MiB of them, where a
# batch of them whole would hold them all again.
#   bench/hostile/run-hostile.sh path/to/tallowin [folder [shape...]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=${2:-$here/hostile}
case $dir in /*) ;; *) dir=$(pwd)/$dir ;; esac
[ $# -ge 2 ] && shift 2 || shift $#
python3 "$here/make-hostile.py" "$dir" "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
printf '[DBImport]\r\nTargetDBType=SQLite\r\n' > "$work/home/config.ini"
create="CREATE TABLE t ($(seq -s ', ' -f 'c%g TEXT' 1 20));"

printf '%-40s %4s %8s %9s  %-6s %s\n' file exit seconds "peak MB" limits message
over=0
for f in "$dir"/*; do
  # Folders, FIFOs, devices and broken links given as the source too.
  [ -e "$f" ] || [ -L "$f" ] || continue
  name=$(basename "$f")
  db="$work/load.db"
  rm -f "$db" "$work/run.log" "$work/out.txt"
  python3 -c "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute(sys.argv[2]); c.commit()" "$db" "$create"
  printf '[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=%s\r\nSheet=\r\nHeader=0\r\nDestTable=t\r\nLoadType=0\r\n[TargetDB]\r\nDBType=SQLite\r\nDatabase=%s\r\n' \
    "$f" "$db" > "$work/load.xlf"
  # Session and workspace files of their own run as what they are, the
  # database given on the command line.
  set -- "session=$work/load.xlf"
  case $name in
    session-*.xlf) set -- "session=$f" "database=$db" ;;
    workspace-*) set -- "workspace=$f" "database=$db" ;;
  esac
  set +e
  ( ulimit -v 4194304; TALLOWIN_HOME="$work/home" timeout 120 /usr/bin/time -f '%e %M' -o "$work/time.txt" \
      "$exe" "$@" "logfile=$work/run.log" > "$work/out.txt" 2>&1 )
  status=$?
  set -e
  # time(1) puts "Command exited with non-zero status N" before its figures.
  set -- $(tail -n1 "$work/time.txt" 2>/dev/null) 120 0
  seconds=$1
  kb=$2
  case $kb in *[!0-9]*|"") kb=0 ;; esac
  mb=$((kb / 1024))
  # The program's reason (a line naming the file that is not the log's
  # "From File" line), else its warnings, else its last line.
  message=$(grep -h -F "$name" "$work/out.txt" "$work/run.log" 2>/dev/null | grep -v "From File:" | head -n1 | cut -c1-200)
  [ -n "$message" ] || message=$(grep -hiE "warn|error|not read|not loaded" "$work/run.log" 2>/dev/null | head -n1 | cut -c1-200)
  [ -n "$message" ] || message=$(grep -hv '^\s*$' "$work/out.txt" 2>/dev/null | tail -n1 | cut -c1-160)
  rows=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('select count(*) from t').fetchone()[0])" "$db" 2>/dev/null || echo "?")
  limit=1024
  case $name in
    longtexts-*) limit=$(( $(stat -c %s "$f") / 1048576 + 350 )) ;;
  esac
  verdict=ok
  if [ "$mb" -gt "$limit" ] || awk -v s="$seconds" 'BEGIN { exit !(s > 30) }' || { [ "$status" != 0 ] && [ "$status" != 1 ]; }; then
    verdict=OVER
    over=$((over + 1))
  fi
  printf '%-40s %4s %8s %9s  %-6s %s rows; %s\n' "$name" "$status" "$seconds" "$mb" "$verdict" "$rows" "$message"
done
echo "$over file(s) beyond the limits"
