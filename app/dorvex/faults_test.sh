#!/bin/sh
# Bad input and faults of the database under `dorvex check` and `dorvex pending`: a database
# that is not there or not the client's, a clerk who may read but not write, another program
# holding the write lock longer than a clerk waits. Each must end in a clear error or in the
# run's own failure messages, and leave nothing half-saved.
#
# usage: faults_test.sh DORVEX sqlite
set -u
dorvex=$1
backend=$2
today=2026-12-01
dir=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$dir"' EXIT
chmod 0755 "$dir"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# expect CODE WHAT -- command...: runs it with its output in $dir/out and $dir/err.
expect() {
  want=$1 what=$2
  shift 3
  "$@" >"$dir/out" 2>"$dir/err"
  got=$?
  [ "$got" -eq "$want" ] || { fail "$what: exit $got, expected $want"; cat "$dir/out" "$dir/err"; }
}
contains() {  # contains FILE TEXT WHAT
  grep -q -- "$2" "$1" || { fail "$3: no '$2' in"; cat "$1"; }
}

case "$backend" in
  sqlite) command -v sqlite3 >/dev/null || { echo "FAIL: sqlite3 is missing (scripts/setup)"; exit 1; } ;;
  *) echo "usage: faults_test.sh DORVEX sqlite" >&2; exit 2 ;;
esac
dump() { sqlite3 "$1" .dump; }

sqlite3 "$dir/other.db" "create table accounts (id integer primary key, owner text)"
for cmd in check pending; do
  expect 1 "$cmd: no such file" -- "$dorvex" $cmd --db "$dir/none.db" --today $today
  contains "$dir/err" "none.db" "$cmd: the error names the file"
  [ -e "$dir/none.db" ] && fail "$cmd: a missing database was created"
  printf 'not a database at all, only some text long enough for a header.............\n' \
    >"$dir/junk.db"
  expect 1 "$cmd: no database" -- "$dorvex" $cmd --db "$dir/junk.db" --today $today
  contains "$dir/err" "not a SQLite database" "$cmd: a file that is no database"
  expect 1 "$cmd: another schema" -- "$dorvex" $cmd --db "$dir/other.db" --today $today
  contains "$dir/err" "not a community client database" "$cmd: a database of another program"
  [ "$(sqlite3 "$dir/other.db" .tables)" = accounts ] || fail "$cmd: another program's database was changed"
done

"$dorvex" seed --db "$dir/seeded.db" --persons 20000 --today $today >/dev/null || { echo "FAIL: seed"; exit 1; }
dump "$dir/seeded.db" >"$dir/seeded.dump"

# Another program holds the write lock for the whole run; the clerk waits a tenth of a second
# at each save. Every save fails with the run's message and the database keeps what it had.
cp "$dir/seeded.db" "$dir/locked.db"
mkfifo "$dir/lock"
sqlite3 "$dir/locked.db" <"$dir/lock" >"$dir/lock.out" 2>&1 &
holder=$!
exec 3>"$dir/lock"
echo "begin immediate; select 'held';" >&3
n=0
until grep -q held "$dir/lock.out" 2>/dev/null; do
  n=$((n + 1))
  [ $n -lt 500 ] || { fail "the lock holder did not start: $(cat "$dir/lock.out")"; break; }
  sleep 0.01
done
for cmd in check pending; do
  if [ $cmd = pending ]; then days="--days 30"; else days=; fi
  DORVEX_SQLITE_BUSY_TIMEOUT_MS=100 "$dorvex" $cmd --db "$dir/locked.db" $days --today $today \
    >"$dir/out" 2>"$dir/err"
  contains "$dir/out" "检查结果保存失败" "$cmd under another program's lock: the failed saves are shown"
done
echo "rollback;" >&3
exec 3>&-
wait $holder
dump "$dir/locked.db" | cmp -s - "$dir/seeded.dump" || fail "a run under another program's lock changed the database"

# A clerk who may read the file but not write it (file modes do not bind root, so root runs the
# clerk as nobody, from a copy of the command that nobody can reach).
cp "$dir/seeded.db" "$dir/readonly.db"
chmod 0444 "$dir/readonly.db"
clerk=$dorvex
as_clerk=
if [ "$(id -u)" -eq 0 ]; then
  as_clerk="runuser -u nobody --"
  # The copy is laid out as an installation, so that it finds the record views beside it.
  mkdir -p "$dir/clerk/bin" "$dir/clerk/share/dorvex"
  cp -r "$(dirname "$0")/../../platform/client/views" "$dir/clerk/share/dorvex/views"
  chmod -R a+rX "$dir/clerk"
  clerk=$dir/clerk/bin/dorvex
  cp "$dorvex" "$clerk"
  chmod 0755 "$clerk"
fi
$as_clerk "$clerk" check --db "$dir/readonly.db" --today $today >"$dir/out" 2>"$dir/err"
contains "$dir/out" "检查结果保存失败" "a clerk without the right to write: the failed saves are shown"
dump "$dir/readonly.db" | cmp -s - "$dir/seeded.dump" || fail "a clerk without the right to write changed the database"

[ "$fails" -eq 0 ] && echo "ok: faults ($backend)"
[ "$fails" -eq 0 ]
