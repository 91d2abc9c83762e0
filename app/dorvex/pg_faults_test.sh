#!/bin/sh
# Bad input and faults of the office's PostgreSQL server under `dorvex check` and `dorvex
# pending`: connection texts that lead nowhere, a wrong password, a server that is down or goes
# away in the middle of a run, a clerk who may read but not write, a database of another
# program. Each ends in a clear error or in the run's own failure messages, leaves nothing
# half-saved, and no password shows anywhere.
#
# The test stops and starts its server, so it runs one of its own (scripts/pg-cluster), never
# the server the other tests share.
#
# usage: pg_faults_test.sh DORVEX PG_CLUSTER
set -u
dorvex=$1
cluster=$2
today=2026-12-01
dir=$(mktemp -d)
server_dir=/tmp/dvpgf-$$
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
cleanup() {
  [ -n "${run_pid:-}" ] && kill -CONT "$run_pid" 2>/dev/null
  "$cluster" stop "$server_dir" >/dev/null 2>&1
  rm -rf "$dir"
}
trap cleanup EXIT

server=$("$cluster" start "$server_dir") || { echo "FAIL: the test's server did not start"; exit 1; }
admin() { psql "$server" -v ON_ERROR_STOP=1 -Atqc "$1"; }
db() { echo "$server dbname=$1"; }
query() { psql "$(db "$1")" -v ON_ERROR_STOP=1 -Atqc "$2"; }
# Every row of every table, in a stable order.
marks() {
  for t in $(query "$1" "select table_name from information_schema.tables
             where table_schema = 'public' and table_type = 'BASE TABLE' order by 1"); do
    echo "$t $(query "$1" "select count(*), md5(coalesce(string_agg(r::text, chr(10)
          order by r::text), '')) from \"$t\" r")"
  done
}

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
lacks() {  # lacks TEXT WHAT FILE...
  text=$1 what=$2
  shift 2
  if grep -q -- "$text" "$@"; then fail "$what: '$text' shows"; grep -- "$text" "$@"; fi
}

admin "create database community" || exit 1
"$dorvex" seed --db "$(db community)" --persons 20000 --today $today >/dev/null || { echo "FAIL: seed"; exit 1; }
# The server copies a database only once the sessions on it are gone, which it learns a moment
# after the program that held them exits.
copy_db() {
  n=0
  until admin "create database $2 template $1" 2>"$dir/copy.err"; do
    n=$((n + 1))
    [ $n -lt 100 ] || { cat "$dir/copy.err"; return 1; }
    sleep 0.1
  done
}
for copy in reference broken readonly noscore locked lost; do copy_db community $copy || exit 1; done
"$dorvex" check --db "$(db reference)" --today $today >/dev/null 2>&1 || fail "a check run alone"
marks reference >"$dir/alone.marks"

# Connection texts that lead nowhere.
for cmd in check pending; do
  for text in "host=$dir/no-server port=5432 dbname=community" \
              "postgresql://[::1" \
              "$server dbname=nosuchdb" \
              "$server dbname=community user=nosuchuser"; do
    expect 1 "$cmd --db '$text'" -- "$dorvex" $cmd --db "$text" --today $today
    contains "$dir/err" "cannot connect" "$cmd --db '$text'"
  done
done

# Passwords: wrong, or right; in the text either way, and nowhere in what the command writes.
admin "create role clerk login password 'Right-Pw-7f3a'" >/dev/null
query community "grant all on all tables in schema public to clerk" >/dev/null
for json in "" --json; do
  for text in "$(db community) user=clerk password=Wrong-Pw-91c2" \
              "$(db community) user=clerk password='Wrong Pw-91c2'" \
              "postgresql://clerk:Wrong-Pw-91c2@/community?host=$server_dir"; do
    expect 1 "a wrong password $json" -- "$dorvex" check --db "$text" --today $today $json
    contains "$dir/err" "password authentication failed" "a wrong password $json"
    lacks "Pw-91c2" "a wrong password $json" "$dir/out" "$dir/err"
  done
  expect 0 "the right password $json" -- "$dorvex" check --db "$(db community) user=clerk password=Right-Pw-7f3a" \
    --today $today $json
  lacks "Right-Pw" "the right password $json" "$dir/out" "$dir/err"
done

# A server that is down.
"$cluster" down "$server_dir" || fail "the server did not stop"
for cmd in check pending; do
  expect 1 "$cmd: the server is down" -- "$dorvex" $cmd --db "$(db community)" --today $today
  contains "$dir/err" "cannot connect" "$cmd: the server is down"
done
"$cluster" up "$server_dir" || { fail "the server did not start again"; exit 1; }

# A server that goes away in the middle of a run: the run is held at its second item while the
# server stops and starts again. The items after it fail and say so (their count or their save
# is refused); what it committed before is kept whole, so one whole run afterwards leaves the
# database as one run alone does.
"$dorvex" check --db "$(db broken)" --today $today >"$dir/broken.out" 2>"$dir/broken.err" &
run_pid=$!
n=0
until grep -q '\[2/22\]' "$dir/broken.err" 2>/dev/null || ! kill -0 $run_pid 2>/dev/null; do
  n=$((n + 1))
  [ $n -lt 3000 ] || break
  sleep 0.01
done
held=no
kill -STOP $run_pid 2>/dev/null && [ "$(awk '{print $3}' /proc/$run_pid/stat 2>/dev/null)" != Z ] &&
  held=yes
"$cluster" down "$server_dir" || fail "the server did not stop"
"$cluster" up "$server_dir" || { fail "the server did not start again"; exit 1; }
kill -CONT $run_pid 2>/dev/null
wait $run_pid
run_pid=
# Held is what matters: an item whose count the server refuses fails before its progress line,
# so the run may go on without printing another one.
if [ $held = yes ]; then
  grep -q -e "检查结果保存失败" -e "wf_rowcount" "$dir/broken.out" ||
    { fail "a run whose server went away does not say so"; cat "$dir/broken.out"; }
  contains "$dir/broken.err" "the connection to the database was lost" "a run whose server went away"
  lacks "的权限" "a run whose server went away" "$dir/broken.out"
else
  fail "the run ended before the server went away"; cat "$dir/broken.err"
fi
expect 0 "a check run after the restart" -- "$dorvex" check --db "$(db broken)" --today $today
marks broken >"$dir/after.marks"
cmp -s "$dir/after.marks" "$dir/alone.marks" || fail "the broken run left the database half-saved"

# A clerk who may read but not write: every save fails with the run's message, nothing changes.
admin "create role reader login password 'Reader-Pw-22'; grant connect on database readonly to reader" >/dev/null
query readonly "grant select on all tables in schema public to reader" >/dev/null
marks readonly >"$dir/readonly.before"
for cmd in check pending; do
  if [ $cmd = pending ]; then days="--days 30"; else days=; fi
  expect 1 "$cmd by a clerk without the right to write" -- \
    "$dorvex" $cmd --db "$(db readonly) user=reader password=Reader-Pw-22" $days --today $today
  contains "$dir/out" "检查结果保存失败" "$cmd by a clerk without the right to write"
  # The server's refusal reaches the watch on refused saves and is named in the last line.
  tail -n 1 "$dir/err" | grep -q "the database refused writes (permission denied for table .*); not saved: " ||
    { fail "$cmd by a clerk without the right to write: the last line does not name the refusal"; tail -n 1 "$dir/err"; }
  lacks "Reader-Pw" "$cmd by a clerk without the right to write" "$dir/out" "$dir/err"
done
marks readonly >"$dir/readonly.after"
cmp -s "$dir/readonly.before" "$dir/readonly.after" || fail "a clerk without the right to write changed the database"

# A clerk who may change the records but not store the score: the score's save is the only
# write refused, and that alone fails the job.
admin "create role scorer login password 'Scorer-Pw-31'" >/dev/null
query noscore "grant all on all tables in schema public to scorer;
  revoke insert, update, delete on ts_dataquality from scorer" >/dev/null
scores=$(query noscore "select count(*) from ts_dataquality")
expect 1 "check by a clerk who may not store the score" -- \
  "$dorvex" check --db "$(db noscore) user=scorer password=Scorer-Pw-31" --today $today
tail -n 1 "$dir/err" | grep -q "the database refused writes (permission denied for table ts_dataquality); not saved: 1 change to ts_dataquality$" ||
  { fail "check by a clerk who may not store the score: the last line does not name the refusal"; tail -n 1 "$dir/err"; }
[ "$(query noscore "select count(*) from ts_dataquality")" = "$scores" ] ||
  fail "check by a clerk who may not store the score stored one"

# Another program holds a lock on the persons table for longer than a clerk waits: every
# statement on the table waits at most the clerk's time, and the scan fails (the persons'
# count, as any refused statement) while the lock is still held.
hold_lock() {  # hold_lock DB: locks its persons table until told to stop; its session is "holder"
  PGAPPNAME=holder psql "$(db "$1")" -v ON_ERROR_STOP=1 -Atqc "begin; lock table tc_ge_personinfo
    in access exclusive mode; select pg_sleep(60); commit" >/dev/null 2>&1 &
  holder=$!
  n=0
  until [ "$(admin "select count(*) from pg_locks l join pg_stat_activity a using (pid)
             where a.application_name = 'holder' and l.mode = 'AccessExclusiveLock'
             and l.granted")" != 0 ]; do
    n=$((n + 1))
    [ $n -lt 500 ] || { fail "the lock holder did not start"; break; }
    sleep 0.01
  done
}
end_sessions() {  # end_sessions NAME: ends the server sessions of that application
  admin "select pg_terminate_backend(pid) from pg_stat_activity where application_name = '$1'" >/dev/null
}
hold_lock locked
expect 1 "pending under another program's table lock" -- env DORVEX_SQLITE_BUSY_TIMEOUT_MS=300 \
  "$dorvex" pending --db "$(db locked)" --days 30 --today $today
kill -0 $holder 2>/dev/null || fail "pending under another program's table lock waited for the lock's end"
contains "$dir/err" "could not count ge_personinfo: .*canceling statement due to lock timeout" \
  "pending under another program's table lock"
end_sessions holder
wait $holder

# The connection is lost while the scan waits for a lock (its session ended by the server's
# administrator): the scan says so and announces no total, and shows no refusal of rights.
hold_lock lost
"$dorvex" pending --db "$(db lost)" --days 30 --today $today >"$dir/out" 2>"$dir/err" &
run_pid=$!
n=0
until [ "$(admin "select count(*) from pg_stat_activity where application_name = 'dorvex'
           and wait_event_type = 'Lock'")" != 0 ]; do
  n=$((n + 1))
  [ $n -lt 1000 ] || { fail "the scan did not come to wait for the lock"; break; }
  sleep 0.01
done
end_sessions dorvex
wait $run_pid
code=$?
run_pid=
[ $code -eq 1 ] || fail "pending whose connection was lost: exit $code"
contains "$dir/err" "the connection to the database was lost" "pending whose connection was lost"
lacks "待办数量为0" "pending whose connection was lost" "$dir/out" "$dir/err"
lacks "的权限" "pending whose connection was lost" "$dir/out" "$dir/err"
end_sessions holder
wait $holder

# Databases of another program, or of none: refused, and left as they were.
admin "create database empty" && admin "create database other" || exit 1
query other "create table accounts (id integer primary key, owner text)"
for cmd in check pending; do
  expect 1 "$cmd: an empty database" -- "$dorvex" $cmd --db "$(db empty)" --today $today
  contains "$dir/err" "not a community client database" "$cmd: an empty database"
  expect 1 "$cmd: another program's database" -- "$dorvex" $cmd --db "$(db other)" --today $today
  contains "$dir/err" "not a community client database" "$cmd: another program's database"
done
[ "$(marks empty)" = "" ] || fail "the empty database was changed"
[ "$(query other "select string_agg(table_name, ',') from information_schema.tables
                  where table_schema = 'public'")" = accounts ] || fail "another program's database was changed"

[ "$fails" -eq 0 ] && echo "ok: faults (postgres)"
[ "$fails" -eq 0 ]
