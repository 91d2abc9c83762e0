#!/bin/sh
# End-to-end test of `dorvex seed`: exit codes, messages, determinism and the files it leaves.
# usage: seed_cli_test.sh DORVEX
set -u
dorvex=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0

expect() {  # expect CODE DESCRIPTION -- command...
  want=$1 what=$2
  shift 3
  "$@" >"$dir/out" 2>"$dir/err"
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"; cat "$dir/out" "$dir/err"; fails=$((fails + 1))
  fi
}
contains() {  # contains FILE TEXT DESCRIPTION
  if ! grep -q -- "$2" "$1"; then echo "FAIL: $3: no '$2' in"; cat "$1"; fails=$((fails + 1)); fi
}

expect 0 "help" -- "$dorvex" seed --help
contains "$dir/out" "--persons N" "help text"
expect 2 "no --db" -- "$dorvex" seed
contains "$dir/err" "--db DB is required" "missing --db"
expect 2 "bad count" -- "$dorvex" seed --db "$dir/x.db" --persons 12x
expect 2 "too many persons" -- "$dorvex" seed --db "$dir/x.db" --persons 10000001
expect 2 "bad date" -- "$dorvex" seed --db "$dir/x.db" --today 2026-02-30
expect 2 "unknown option" -- "$dorvex" seed --db "$dir/x.db" --colour blue
expect 2 "option without value" -- "$dorvex" seed --db
[ -e "$dir/x.db" ] && { echo "FAIL: a usage error wrote a file"; fails=$((fails + 1)); }

expect 0 "create" -- "$dorvex" seed --db "$dir/a.db" --persons 500 --seed 9 --today 2026-06-15
contains "$dir/out" "created" "create message"
expect 0 "same again" -- "$dorvex" seed --db "$dir/b.db" --persons 500 --seed 9 --today 2026-06-15
cmp -s "$dir/a.db" "$dir/b.db" || { echo "FAIL: same arguments, different files"; fails=$((fails + 1)); }
expect 0 "replace our own" -- "$dorvex" seed --db "$dir/b.db" --persons 300 --seed 9 --today 2026-06-15
contains "$dir/out" "replaced" "replace message"

printf 'keep me\n' >"$dir/notes.txt"
expect 1 "not ours" -- "$dorvex" seed --db "$dir/notes.txt"
contains "$dir/err" "refusing to overwrite" "refusal"
[ "$(cat "$dir/notes.txt")" = "keep me" ] || { echo "FAIL: foreign file changed"; fails=$((fails + 1)); }
expect 1 "missing directory" -- "$dorvex" seed --db "$dir/none/a.db"
contains "$dir/err" "No such file or directory" "missing directory message"
[ -e "$dir/none" ] && { echo "FAIL: a missing directory was created"; fails=$((fails + 1)); }

# Files that cannot be read as a database: a directory, a pipe (never opened, so never waited
# on) and, where permissions bind, a file nobody may read.
mkdir "$dir/adir"
expect 1 "a directory" -- "$dorvex" seed --db "$dir/adir"
contains "$dir/err" "refusing to overwrite" "directory refusal"
[ -z "$(ls "$dir/adir")" ] || { echo "FAIL: written into a directory"; fails=$((fails + 1)); }
if mkfifo "$dir/pipe" 2>/dev/null; then
  expect 1 "a pipe" -- timeout 20 "$dorvex" seed --db "$dir/pipe"
  contains "$dir/err" "not a regular file" "pipe refusal"
  [ -p "$dir/pipe" ] || { echo "FAIL: the pipe was replaced"; fails=$((fails + 1)); }
fi
if [ "$(id -u)" -ne 0 ]; then  # root reads anything
  cp "$dir/a.db" "$dir/locked.db" && chmod 000 "$dir/locked.db"
  expect 1 "unreadable" -- "$dorvex" seed --db "$dir/locked.db"
  contains "$dir/err" "refusing to overwrite" "unreadable refusal"
  chmod 600 "$dir/locked.db"
  cmp -s "$dir/a.db" "$dir/locked.db" || { echo "FAIL: unreadable file changed"; fails=$((fails + 1)); }
fi

left=$(ls "$dir" | grep -c seed- || true)
[ "$left" -eq 0 ] || { echo "FAIL: temporary files left: $(ls "$dir")"; fails=$((fails + 1)); }
[ "$fails" -eq 0 ] && echo "seed cli: all cases passed"
exit "$fails"
