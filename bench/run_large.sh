#!/usr/bin/env bash
# Builds the large books once into DIR (when DIR holds none yet) and measures the targets
# on them, each command from a fresh process, wall clock and peak resident memory by
# /usr/bin/time; prints a table.
#
#   bench/run_large.sh DIR [TRANSACTIONS] [BUILD_DIR]
#
# TRANSACTIONS (default 1000000) is used only when the books are made. BUILD_DIR (default
# build) must hold the targets mirabook-cli, make_large_books and bench_large. The import
# and the durable saves run on a copy of the books, so the books stay as made and the
# script can run again on them.
set -euo pipefail

DIR=${1:?usage: run_large.sh DIR [TRANSACTIONS] [BUILD_DIR]}
COUNT=${2:-1000000}
BUILD=${3:-build}
CLI=$BUILD/cli/mirabook-cli
MAKE=$BUILD/bench/make_large_books
BENCH=$BUILD/bench/bench_large
IMPORT_CHECKS=${IMPORT_CHECKS:-100000}
RUNS=${RUNS:-3}
for b in "$CLI" "$MAKE" "$BENCH"; do
  [[ -x $b ]] || { echo "missing $b: build mirabook-cli make_large_books bench_large" >&2; exit 2; }
done
DIR=$(realpath -m "$DIR")
TMP=$(mktemp -d)
trap 'rm -rf "$TMP" "$DIR.copy"' EXIT

if [[ ! -f $DIR/qxadata/BENCH/books.sqlite ]]; then
  echo "making the books: $COUNT transactions in $DIR" >&2
  start=$(date +%s.%N)
  "$MAKE" --data-root "$DIR" --transactions "$COUNT" >&2
  echo "books made in $(echo "$(date +%s.%N) - $start" | bc) s" >&2
fi

# cli ROOT ARGS...: the program on the books in ROOT (exec, so time measures the program).
cat >"$TMP/cli" <<WRAPPER
#!/bin/sh
root=\$1; shift
MIRABOOK_CONFIG_DIR="\$root/config" exec "$(realpath "$CLI")" --data-root "\$root/qxadata" --company BENCH "\$@"
WRAPPER
chmod +x "$TMP/cli"

# Runs a command RUNS times; prints the median wall clock (s) and the largest peak RSS (MB).
measure() {
  local times=() peak=0
  for ((i = 0; i < RUNS; i++)); do
    /usr/bin/time -f "%e %M" -o "$TMP/time" "$@" >"$TMP/out" 2>"$TMP/err" || {
      echo "failed: $*" >&2; cat "$TMP/err" >&2; exit 1; }
    read -r t m <"$TMP/time"
    times+=("$t")
    ((m > peak)) && peak=$m
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((RUNS + 1) / 2))p")
  echo "$median $((peak / 1024))"
}

ROWS=$(sqlite3 "$DIR/qxadata/BENCH/books.sqlite" 'SELECT count(*) FROM qxJournal_V1' 2>/dev/null || echo "?")
read -r ACCOUNT YEAR ACCOUNT_ROWS MIDDLE < <("$BENCH" busiest "$DIR")
LAST=$(sqlite3 "$DIR/qxadata/BENCH/books.sqlite" 'SELECT max(DateOfTransaction) FROM qxJournal_V1' 2>/dev/null || echo 2027-12-31)

rows=()
add() { rows+=("$(printf '%-44s %-16s %10s %9s' "$1" "$2" "$3" "$4")"); }

read -r t m < <(measure "$TMP/cli" "$DIR" report trial-balance --as-of "$LAST" --format text)
add "trial balance as of $LAST" "<= 0.5 s, 300 MB" "$t s" "$m MB"
read -r t m < <(measure "$BENCH" ledger "$DIR" "$ACCOUNT" "$YEAR")
add "ledger of $ACCOUNT over $YEAR ($ACCOUNT_ROWS rows)" "<= 0.3 s" "$t s" "$m MB"
read -r t m < <(measure "$TMP/cli" "$DIR" journal show "$MIDDLE")
add "journal show $MIDDLE" "<= 0.02 s" "$t s" "$m MB"
read -r t m < <(RUNS=1 measure "$TMP/cli" "$DIR" check)
add "check" "<= 8 s" "$t s" "$m MB"

"$BENCH" checks "$TMP/checks.csv" "$IMPORT_CHECKS"
cp -a "$DIR" "$DIR.copy"
read -r t m < <(RUNS=1 measure "$TMP/cli" "$DIR.copy" import journal "$TMP/checks.csv")
rate=$(echo "$IMPORT_CHECKS / $t" | bc)
add "import journal of $IMPORT_CHECKS checks" ">= 15000/s, 200 MB" "$rate/s" "$m MB"
add "  (wall clock of the import)" "" "$t s" ""
SAVE=$("$BENCH" save "$DIR.copy" 200)
add "durable save against one fsync" "<= 2x fsync" "$(echo "$SAVE" | sed 's/.*ratio //')x" ""
add "  ($SAVE)" "" "" ""

echo "Books: $DIR, $ROWS journal rows; median of $RUNS fresh processes where not one"
printf '%-44s %-16s %10s %9s\n' "Measure" "Target" "Result" "Peak RSS"
printf '%s\n' "${rows[@]}"
