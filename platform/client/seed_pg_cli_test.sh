#!/bin/sh
# End-to-end test of `dorvex seed` on the tests' PostgreSQL server: a new database, the same
# rows as the SQLite file of the same arguments, a replacement of our own, a refusal of a
# database that is not ours, and no password in what the command prints.
# usage: seed_pg_cli_test.sh DORVEX   (DORVEX_TEST_PG: the server's maintenance database)
set -u
dorvex=$1
server=${DORVEX_TEST_PG:-}
[ -n "$server" ] || { echo "FAIL: DORVEX_TEST_PG is not set: this test needs the tests' server"; exit 1; }
command -v psql >/dev/null || { echo "FAIL: psql is missing (scripts/setup)"; exit 1; }
dir=$(mktemp -d)
name=seed_cli_$$
admin() { psql "$server" -v ON_ERROR_STOP=1 -Atqc "$1"; }
trap 'admin "drop database if exists $name" >/dev/null 2>&1; rm -rf "$dir"' EXIT
fails=0
fail() { echo "FAIL: $1"; cat "$dir/out" "$dir/err" 2>/dev/null; fails=$((fails + 1)); }

admin "create database $name" || { echo "FAIL: cannot create a database"; exit 1; }
# The server of the tests trusts its local users; the password only has to stay unseen.
db="$server dbname=$name password=not-to-be-seen"
"$dorvex" seed --db "$db" --persons 300 --seed 5 --today 2026-06-15 >"$dir/out" 2>"$dir/err" ||
  fail "seed on the server"
grep -q "created" "$dir/out" || fail "create message"
if grep -q "not-to-be-seen" "$dir/out" "$dir/err"; then fail "the password is shown"; fi
"$dorvex" seed --db "$dir/a.db" --persons 300 --seed 5 --today 2026-06-15 >"$dir/file" 2>&1 ||
  fail "seed on a file"
rows_pg=$(sed -n 's/.*persons, \([0-9]*\) rows.*/\1/p' "$dir/out")
rows_file=$(sed -n 's/.*persons, \([0-9]*\) rows.*/\1/p' "$dir/file")
[ -n "$rows_pg" ] && [ "$rows_pg" = "$rows_file" ] || fail "rows: server $rows_pg, file $rows_file"

"$dorvex" seed --db "$db" --persons 100 --today 2026-06-15 >"$dir/out" 2>"$dir/err" ||
  fail "replace our own"
grep -q "replaced" "$dir/out" || fail "replace message"

psql "$server dbname=$name" -v ON_ERROR_STOP=1 -Atqc "create table their_table (a integer)" ||
  fail "cannot add a table"
"$dorvex" seed --db "$db" --persons 100 >"$dir/out" 2>"$dir/err"
[ $? -eq 1 ] || fail "a foreign database: exit 1 expected"
grep -q "refusing to overwrite" "$dir/err" || fail "refusal message"
if grep -q "not-to-be-seen" "$dir/out" "$dir/err"; then fail "the password is shown in the refusal"; fi
"$dorvex" check --db "$db" --today 2026-06-15 >"$dir/out" 2>"$dir/err"
[ $? -eq 1 ] || fail "check on a foreign database: exit 1 expected"
[ "$(psql "$server dbname=$name" -Atqc "select count(*) from tc_ge_personinfo")" = 100 ] ||
  fail "the refused seed changed the database"

# A database seeded before its functions were stamped is still ours.
psql "$server dbname=$name" -v ON_ERROR_STOP=1 -Atqc "drop table their_table;
  comment on function today() is null; comment on function round(double precision, integer) is null" ||
  fail "cannot unstamp the functions"
"$dorvex" seed --db "$db" --persons 100 --today 2026-06-15 >"$dir/out" 2>"$dir/err" ||
  fail "replace our own with unstamped functions: $(cat "$dir/err")"

# Another program's function or view of a name the seed makes, in a database without tables: the
# seed refuses it and leaves it as it was.
other=${name}_other
trap 'admin "drop database if exists $name" >/dev/null 2>&1;
      admin "drop database if exists $other" >/dev/null 2>&1; rm -rf "$dir"' EXIT
catalog="select coalesce(string_agg(pg_get_functiondef(oid), ''), '') from pg_proc
           where pronamespace = current_schema()::regnamespace
         union all select coalesce(string_agg(viewname || pg_get_viewdef(viewname::regclass), ''), '')
           from pg_views where schemaname = current_schema()"
while IFS= read -r object; do
  admin "drop database if exists $other" 2>/dev/null && admin "create database $other" ||
    { fail "cannot create a database"; continue; }
  psql "$server dbname=$other" -v ON_ERROR_STOP=1 -Atqc "$object" >/dev/null ||
    { fail "cannot make: $object"; continue; }
  before=$(psql "$server dbname=$other" -Atqc "$catalog")
  "$dorvex" seed --db "$server dbname=$other" --persons 10 >"$dir/out" 2>"$dir/err"
  got=$?
  [ $got -eq 1 ] && grep -q "refusing to overwrite.*of the names dorvex seed makes, not made by it" \
    "$dir/err" || fail "seed over '$object': exit $got"
  [ "$(psql "$server dbname=$other" -Atqc "$catalog")" = "$before" ] ||
    fail "seed over '$object' changed it"
done <<'OBJECTS'
create function today() returns date language sql as $$ select date '2001-02-03' $$
create function round(x double precision, n integer) returns numeric language sql as $$ select 42::numeric $$
create function relativedate(d date) returns date language sql as $$ select d $$
create function f_getpersonage(a date, b date) returns integer language sql as $$ select 7 $$
create view tc_ge_personinfo as select 1 as personid
create materialized view ts_sysinfo as select 1 as a
OBJECTS

[ $fails -eq 0 ] && echo "all seed checks on the server passed"
exit $fails
