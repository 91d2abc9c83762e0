#!/bin/sh
# Bad input and faults of the database under `dorvex check` and `dorvex pending`: a database
# that is not there or not the client's, a clerk who may read but not write, another program
# holding the write lock longer than a clerk waits (or not as long as the default wait), a
# score table or a record table that cannot take the run's writes, a full disk, a damaged file,
# cells that are no dates. Each must end in a clear error or in the run's own failure messages,
# exit 1, and leave nothing half-saved.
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
lacks() {  # lacks FILE TEXT WHAT
  if grep -q -- "$2" "$1"; then fail "$3: '$2' shows"; grep -- "$2" "$1"; fi
}
# The last line of a failed run names what was not saved and the database's reason, once.
refused() {  # refused REASON WHAT: on $dir/err
  last=$(tail -n 1 "$dir/err")
  case "$last" in
    *"the database refused writes ($1"*"not saved: "*) ;;
    *) fail "$2: the last line does not name the refusal ($1): $last" ;;
  esac
}

case "$backend" in
  sqlite) command -v sqlite3 >/dev/null || { echo "FAIL: sqlite3 is missing (scripts/setup)"; exit 1; } ;;
  *) echo "usage: faults_test.sh DORVEX sqlite" >&2; exit 2 ;;
esac
dump() { sqlite3 "$1" .dump; }
# hold_write_lock DB: another program takes DB's write lock and holds it until `release_lock`.
hold_write_lock() {
  rm -f "$dir/lock" "$dir/lock.out"
  mkfifo "$dir/lock"
  sqlite3 "$1" <"$dir/lock" >"$dir/lock.out" 2>&1 &
  holder=$!
  exec 3>"$dir/lock"
  echo "begin immediate; select 'held';" >&3
  n=0
  until grep -q held "$dir/lock.out" 2>/dev/null; do
    n=$((n + 1))
    [ $n -lt 500 ] || { fail "the lock holder did not start: $(cat "$dir/lock.out")"; break; }
    sleep 0.01
  done
}
release_lock() {
  echo "rollback;" >&3
  exec 3>&-
  wait $holder
}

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
hold_write_lock "$dir/locked.db"
for cmd in check pending; do
  if [ $cmd = pending ]; then days="--days 30"; else days=; fi
  expect 1 "$cmd under another program's lock" -- env DORVEX_SQLITE_BUSY_TIMEOUT_MS=100 \
    "$dorvex" $cmd --db "$dir/locked.db" $days --today $today
  contains "$dir/out" "检查结果保存失败" "$cmd under another program's lock: the failed saves are shown"
  refused "database is locked" "$cmd under another program's lock"
  # The relations keep the states the refused reset should have cleared: not counted.
  contains "$dir/err" "could not count ge_personrelation: the reset of its record states was not saved" \
    "$cmd under another program's lock"
done
release_lock
dump "$dir/locked.db" | cmp -s - "$dir/seeded.dump" || fail "a run under another program's lock changed the database"

# Another program holds the write lock for two and a half seconds as a clerk starts, who waits
# as long as the office has not said otherwise (ten seconds): every save waits its turn, and
# the run gives and leaves what it gives alone.
cp "$dir/seeded.db" "$dir/alone.db"
"$dorvex" check --db "$dir/alone.db" --today $today >"$dir/alone.out" 2>/dev/null || fail "a check run alone"
cp "$dir/seeded.db" "$dir/waits.db"
hold_write_lock "$dir/waits.db"
(unset DORVEX_SQLITE_BUSY_TIMEOUT_MS; exec "$dorvex" check --db "$dir/waits.db" --today $today) \
  >"$dir/waits.out" 2>"$dir/waits.err" &
clerk_pid=$!
sleep 2.5
release_lock
wait $clerk_pid || { fail "a clerk who waits for another program's lock: exit $?"; cat "$dir/waits.err"; }
cmp -s "$dir/alone.out" "$dir/waits.out" || fail "a clerk who waited gives other results than alone"
[ "$(dump "$dir/waits.db")" = "$(dump "$dir/alone.db")" ] || fail "a clerk who waited leaves another database than alone"

# Writes the database refuses while preparing them: the score table without its score column,
# a record table that is a view. Lost as any refused write, and said so.
cp "$dir/seeded.db" "$dir/noscore.db"
sqlite3 "$dir/noscore.db" "alter table TS_DataQuality drop column GainScore"
expect 1 "check without the score column" -- "$dorvex" check --db "$dir/noscore.db" --today $today
refused "table TS_DataQuality has no column named GainScore" "check without the score column"
contains "$dir/err" "1 change to ts_dataquality" "check without the score column"
cp "$dir/seeded.db" "$dir/view.db"
sqlite3 "$dir/view.db" "alter table tc_og_companyequip rename to equip;
  create view tc_og_companyequip as select * from equip"
expect 1 "check with a record table that is a view" -- "$dorvex" check --db "$dir/view.db" --today $today
refused "cannot modify tc_og_companyequip because it is a view" "check with a record table that is a view"

# A disk that is full once the run writes (the file may grow no further): every refused
# commit is counted, and the reason named once.
cp "$dir/seeded.db" "$dir/full.db"
for cmd in check pending; do
  if [ $cmd = pending ]; then days="--days 30"; else days=; fi
  expect 1 "$cmd on a full disk" -- sh -c 'trap "" XFSZ; ulimit -f 64; exec "$@"' sh \
    "$dorvex" $cmd --db "$dir/full.db" $days --today $today
  refused "disk I/O error" "$cmd on a full disk"
  contains "$dir/err" "commit" "$cmd on a full disk: the refused commits"
done

# A damaged file (16 bytes overwritten at the start of the persons table's root page): named as
# damaged, nothing stored in it.
cp "$dir/seeded.db" "$dir/damaged.db"
page_size=$(sqlite3 "$dir/damaged.db" "pragma page_size")
root=$(sqlite3 "$dir/damaged.db" "select rootpage from sqlite_master where name = 'tc_ge_personinfo'")
printf 'XXXXXXXXXXXXXXXX' | dd of="$dir/damaged.db" bs=1 seek=$(( (root - 1) * page_size )) conv=notrunc 2>/dev/null
for cmd in check pending; do
  if [ $cmd = pending ]; then days="--days 30"; else days=; fi
  expect 1 "$cmd on a damaged file" -- "$dorvex" $cmd --db "$dir/damaged.db" $days --today $today
  contains "$dir/err" "the database is damaged (database disk image is malformed)" "$cmd on a damaged file"
done
[ "$(sqlite3 "$dir/damaged.db" "select count(*) from TS_DataQuality")" = 0 ] ||
  fail "a check on a damaged file stored a score in it"

# A cell that is no date fails its item's count: no count, no share over 100%, the item named
# with the row and column, exit 1.
for cell in 2026-02-30 "" garbage; do
  cp "$dir/seeded.db" "$dir/date.db"
  sqlite3 "$dir/date.db" "update tc_ge_personinfo set birthdate = '$cell'
    where personid = (select min(personid) from tc_ge_personinfo)"
  expect 1 "a birth date '$cell'" -- "$dorvex" check --db "$dir/date.db" --today $today
  contains "$dir/err" "could not count ge_personinfo: row [0-9]*, column birthdate" "a birth date '$cell'"
  line=$(grep " ge_personinfo " "$dir/out" | head -n 1)
  case "$line" in
    *" -1 "* | *"100.0"[1-9]"%"* | *"10[1-9]."*"%"*) fail "a birth date '$cell': the item shows a count that failed: $line" ;;
  esac
done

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
