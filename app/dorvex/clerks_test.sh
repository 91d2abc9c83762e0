#!/bin/sh
# Eight clerks at once on one database, as processes of `dorvex`: check runs and pending scans
# started together. Every run must finish without a failed save, give what it gives alone and
# leave the database whole.
#
# The community has had its first check (so its score row exists and the runs' own marks are
# stable): from there a check run alone and a pending scan alone each give the same output and
# leave the same database however often they run, which is what eight of one kind at once must
# give and leave. Mixed, a check run may count an item before or after a scan marked it, so its
# pass rate lies between the rate it gives alone and the rate it gives after a scan; the scans
# give their own output, and the marks end as after one check and one scan.
#
# With `first`, the clerks meet on a community never checked before: eight and then sixteen
# first check runs at once must all succeed and leave the marks and the score that as many runs
# one after another leave. (On the server a large table's scans start where another clerk's scan
# of it is, so a community large enough for that is what shows whether the clerks can meet.)
#
# usage: clerks_test.sh DORVEX sqlite|postgres [PERSONS] [first]
# postgres: on the server of the connection text in DORVEX_TEST_PG, in databases of its own.
set -u
dorvex=$1
backend=$2
persons=${3:-20000}
mode=${4:-}
today=2026-12-01
dir=$(mktemp -d)
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

case "$backend" in
  sqlite)
    trap 'rm -rf "$dir"' EXIT
    command -v sqlite3 >/dev/null || { echo "FAIL: sqlite3 is missing (scripts/setup)"; exit 1; }
    db_of() { echo "$dir/$1.db"; }
    db_create() { :; }
    # A copy of database $1 named $2; nobody has it open.
    db_copy() { cp "$(db_of "$1")" "$(db_of "$2")"; }
    db_query() { sqlite3 "$(db_of "$1")" "$2"; }
    db_whole() { [ "$(db_query "$1" "pragma integrity_check")" = ok ]; }
    # Every row of every table but the scores, in a stable order.
    db_marks() { sqlite3 "$(db_of "$1")" .dump | grep -v '^INSERT INTO TS_DataQuality '; }
    ;;
  postgres)
    server=${DORVEX_TEST_PG:-}
    [ -n "$server" ] || { echo "FAIL: DORVEX_TEST_PG is not set: this test needs the tests' server"; exit 1; }
    command -v psql >/dev/null || { echo "FAIL: psql is missing (scripts/setup)"; exit 1; }
    prefix=clerks_$$
    created=
    admin() { psql "$server" -v ON_ERROR_STOP=1 -Atqc "$1"; }
    cleanup() {
      for name in $created; do admin "drop database if exists $name" >/dev/null 2>&1; done
      rm -rf "$dir"
    }
    trap cleanup EXIT
    db_of() { echo "$server dbname=${prefix}_$1"; }
    db_create() { admin "create database ${prefix}_$1" && created="$created ${prefix}_$1"; }
    # The server lets a database be copied only once the sessions of the runs on it are gone,
    # which it learns a moment after they exit.
    db_copy() {
      n=0
      until admin "create database ${prefix}_$2 template ${prefix}_$1" 2>"$dir/copy.err"; do
        n=$((n + 1))
        [ $n -lt 100 ] || { cat "$dir/copy.err"; return 1; }
        sleep 0.1
      done
      created="$created ${prefix}_$2"
    }
    db_query() { psql "$(db_of "$1")" -v ON_ERROR_STOP=1 -Atqc "$2"; }
    db_whole() { db_query "$1" "select 1" >/dev/null; }
    db_marks() {
      for t in $(db_query "$1" "select table_name from information_schema.tables
                 where table_schema = current_schema() and table_type = 'BASE TABLE'
                 and lower(table_name) <> 'ts_dataquality' order by 1"); do
        echo "$t $(db_query "$1" "select count(*), md5(coalesce(string_agg(r::text, chr(10)
              order by r::text), '')) from \"$t\" r")"
      done
    }
    ;;
  *) echo "usage: clerks_test.sh DORVEX sqlite|postgres [PERSONS]" >&2; exit 2 ;;
esac

community=320102001001
# The business tables: those with a record state.
record_tables() {
  case "$backend" in
    sqlite) db_query "$1" "select m.name from sqlite_master m, pragma_table_info(m.name) c
                           where m.type = 'table' and c.name = 'issave' order by 1" ;;
    postgres) db_query "$1" "select table_name from information_schema.columns
                             where table_schema = current_schema() and column_name = 'issave'
                             order by 1" ;;
  esac
}
check() { "$dorvex" check --db "$(db_of "$1")" --today "$today"; }
scan() { "$dorvex" pending --db "$(db_of "$1")" --days 30 --today "$today"; }
rate() { sed -n 's/.*数据合格率为\([-0-9.]*\)!.*/\1/p' "$1" | head -n 1; }
score() { db_query "$1" "select GainScore from TS_DataQuality where CommNo = '$community'"; }
# between LOW HIGH X: LOW <= X <= HIGH as decimals
between() { awk -v lo="$1" -v hi="$2" -v x="$3" 'BEGIN { exit !(x != "" && lo <= x + 0 && x + 0 <= hi) }'; }

# run_alone NAME DB KIND: one run on its own; its output in $dir/NAME.out.
run_alone() {
  "$3" "$2" >"$dir/$1.out" 2>"$dir/$1.err" || { fail "$1 alone: exit $?"; cat "$dir/$1.err"; }
}

# run_together DB KIND...: one clerk per KIND, all started together; outputs in $dir/DB.N.out.
run_together() {
  db=$1
  shift
  n=0
  pids=
  for kind in "$@"; do
    n=$((n + 1))
    "$kind" "$db" >"$dir/$db.$n.out" 2>"$dir/$db.$n.err" &
    pids="$pids $!"
  done
  n=0
  for pid in $pids; do
    n=$((n + 1))
    wait "$pid" || { fail "$db clerk $n: exit $?"; tail -n 5 "$dir/$db.$n.err"; }
    if grep -q "检查结果保存失败" "$dir/$db.$n.out"; then fail "$db clerk $n: a save failed"; fi
  done
  db_whole "$db" || fail "$db: the database is damaged"
  # Every record holds one of the states the client knows.
  for t in $(record_tables "$db"); do
    odd=$(db_query "$db" "select count(*) from $t where issave not in (0, 1, 2, 3, 4, 8)")
    [ "$odd" = 0 ] || fail "$db: $odd records of $t in an unknown state"
  done
}

db_create seeded || { echo "FAIL: cannot create a database"; exit 1; }
"$dorvex" seed --db "$(db_of seeded)" --persons "$persons" --today "$today" >/dev/null ||
  { echo "FAIL: seed"; exit 1; }

if [ "$mode" = first ]; then
  db_copy seeded one_by_one
  for n in 1 2 3 4 5 6 7 8; do run_alone "one_by_one.$n" one_by_one check; done
  db_marks one_by_one >"$dir/one_by_one.marks"
  for clerks in 8 16; do
    db_copy seeded "first$clerks"
    kinds=
    n=0
    while [ $n -lt $clerks ]; do kinds="$kinds check"; n=$((n + 1)); done
    # shellcheck disable=SC2086
    run_together "first$clerks" $kinds
    db_marks "first$clerks" >"$dir/first$clerks.marks"
    cmp -s "$dir/one_by_one.marks" "$dir/first$clerks.marks" ||
      fail "$clerks first check runs at once leave other marks than one after another"
    # Two clerks who store the very first score at once may each insert its row; all hold one.
    [ "$(score "first$clerks" | sort -u)" = "$(score one_by_one)" ] ||
      fail "$clerks first check runs at once store the score $(score "first$clerks" | sort -u | tr '\n' ' '), one after another $(score one_by_one)"
  done
  [ "$fails" -eq 0 ] && echo "ok: first checks at once ($backend, $persons persons)"
  [ "$fails" -eq 0 ]
  exit
fi
run_alone first seeded check

# What each run gives alone.
db_copy seeded c; run_alone c c check
db_copy seeded p; run_alone p p scan
db_copy seeded pc; run_alone pc1 pc scan; run_alone pc pc check
db_copy seeded cp; run_alone cp1 cp check; run_alone cp cp scan
rate_alone=$(rate "$dir/c.out")
rate_after_scan=$(rate "$dir/pc.out")
[ -n "$rate_alone" ] && [ -n "$rate_after_scan" ] || fail "no pass rate in the runs alone"

# Eight check runs.
db_copy seeded checks
run_together checks check check check check check check check check
for n in 1 2 3 4 5 6 7 8; do
  cmp -s "$dir/c.out" "$dir/checks.$n.out" || fail "check run $n gives other results than alone"
done
db_marks c >"$dir/c.marks"; db_marks checks >"$dir/checks.marks"
cmp -s "$dir/c.marks" "$dir/checks.marks" || fail "eight check runs leave other marks than one"
[ "$(score checks)" = "$(score c)" ] || fail "eight check runs store the score $(score checks), one $(score c)"

# Eight pending scans.
db_copy seeded scans
run_together scans scan scan scan scan scan scan scan scan
for n in 1 2 3 4 5 6 7 8; do
  cmp -s "$dir/p.out" "$dir/scans.$n.out" || fail "pending scan $n gives other results than alone"
done
db_marks p >"$dir/p.marks"; db_marks scans >"$dir/scans.marks"
cmp -s "$dir/p.marks" "$dir/scans.marks" || fail "eight pending scans leave other marks than one"

# Four of each.
db_copy seeded mixed
run_together mixed check scan check scan check scan check scan
lo=$rate_alone hi=$rate_after_scan
if awk -v a="$lo" -v b="$hi" 'BEGIN { exit !(a + 0 > b + 0) }'; then lo=$rate_after_scan hi=$rate_alone; fi
for n in 1 3 5 7; do
  r=$(rate "$dir/mixed.$n.out")
  between "$lo" "$hi" "$r" || fail "mixed check run $n: pass rate '$r' outside $lo..$hi"
done
for n in 2 4 6 8; do
  cmp -s "$dir/p.out" "$dir/mixed.$n.out" || fail "mixed pending scan $n gives other results than alone"
done
db_marks cp >"$dir/cp.marks"; db_marks mixed >"$dir/mixed.marks"
cmp -s "$dir/cp.marks" "$dir/mixed.marks" || fail "the mixed clerks leave other marks than one check and one scan"
rows=$(db_query mixed "select count(*) from TS_DataQuality where CommNo = '$community'")
[ "$rows" = 1 ] || fail "the mixed clerks leave $rows score rows"
between "$lo" "$hi" "$(score mixed)" || fail "the mixed clerks store the score $(score mixed)"

[ "$fails" -eq 0 ] && echo "ok: eight clerks ($backend, $persons persons)"
[ "$fails" -eq 0 ]
