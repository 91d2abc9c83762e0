#!/usr/bin/env bash
# The dorvex command as a user meets it: one table of command lines with the exit code and a
# text each must show. Usage errors exit 2 and name the option; a job that failed, or a file it
# cannot read, exits 1, in the same words in every subcommand.
# usage: cli_test.sh DORVEX
set -u
dorvex=$1
dir=$(mktemp -d)
trap 'chmod -R u+w "$dir" 2>/dev/null; rm -rf "$dir"' EXIT
chmod 755 "$dir"
fails=0 ran=0 skipped=0

db=$dir/demo.db
"$dorvex" seed --db "$db" --persons 400 --seed 2 --today 2026-06-15 >/dev/null || exit 1
src=$(cd "$(dirname "$0")/../.." && pwd)
views=$src/platform/client/views
mkdir -p "$dir/noviews" "$dir/someviews" "$dir/noupdate"
cp "$views"/d_*.dwo "$dir/someviews/"
rm "$dir/someviews/"*_f.dwo
cp "$views"/*.dwo "$dir/noupdate/"
# The first form view the reminder counts, without its update table: it shows "?.issave" first.
grep -v '^update_table' "$views/d_sv_mlprecheck_f.dwo" >"$dir/noupdate/d_sv_mlprecheck_f.dwo"
# A database the commands cannot write: under another user when root (file modes do not bind
# root), else by its modes.
mkdir -p "$dir/ro"
cp "$db" "$dir/ro/demo.db"
chmod 444 "$dir/ro/demo.db"
chmod 555 "$dir/ro"
# The same in WAL mode (as any earlier run leaves it), in a folder the reader cannot write: the
# index beside the file cannot be made. A name with what a URI would read as syntax.
mkdir -p "$dir/walro"
for f in demo.db 'odd ?#%41.db'; do
  cp "$db" "$dir/walro/$f"
  [ "$(sqlite3 "$dir/walro/$f" "PRAGMA journal_mode = WAL")" = wal ] || exit 1
done
chmod 555 "$dir/walro"
reader=()
# A community without persons, a file that is no demo database, and the page of an earlier run.
"$dorvex" seed --db "$dir/nobody.db" --persons 0 --today 2026-06-15 >/dev/null || exit 1
echo "not a database" >"$dir/notours.db"
echo "yesterday's page" >"$dir/page"
if [ "$(id -u)" -eq 0 ]; then
  reader=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${reader[@]}" true 2>/dev/null || reader=(skip)
fi

# how | exit | stream | text it shows | arguments (words as the shell splits them)
# how: "-" as is, "ro" on the read-only database's user, "tty" with a terminal on standard
# input, "env:NAME=VALUE" with that variable set.
while IFS='|' read -r how want stream text args; do
  how=${how// /} want=${want// /} stream=${stream// /}
  text=${text# } text=${text% } args=${args# }
  [ -z "$how" ] || [ "${how:0:1}" = "#" ] && continue
  how=${how//\$DIR/$dir}
  args=${args//\$DIR/$dir}
  args=${args//\$SRC/$src}
  args=${args//\$DB/$db}
  text=${text//\$DIR/$dir}
  eval "set -- $args"
  case "$how" in
    -) "$dorvex" "$@" >"$dir/out" 2>"$dir/err" </dev/null ;;
    ro)
      if [ "${reader[0]:-}" = skip ]; then skipped=$((skipped + 1)); continue; fi
      "${reader[@]}" "$dorvex" "$@" >"$dir/out" 2>"$dir/err" </dev/null ;;
    tty)
      # script(1) gives the command a terminal; its own output is the command's.
      quoted=$(printf '%q ' "$dorvex" "$@")
      script -qec "$quoted 2>$dir/err" /dev/null >"$dir/out" </dev/null ;;
    env:*)
      env "${how#env:}" "$dorvex" "$@" >"$dir/out" 2>"$dir/err" </dev/null ;;
  esac
  got=$?
  ran=$((ran + 1))
  if [ "$got" -ne "$want" ] || ! grep -qF -- "$text" "$dir/$stream"; then
    echo "FAIL: dorvex $args: exit $got (want $want), $stream should show: $text"
    echo "--- stdout:"; head -20 "$dir/out"; echo "--- stderr:"; head -20 "$dir/err"
    fails=$((fails + 1))
  fi
done <<'TABLE'
# the front
-   | 0 | out | Usage: dorvex [OPTIONS] [SUBCOMMAND] |
-   | 0 | out | dorvex 0.1.0 | --version
-   | 2 | err | dorvex: unknown command 'nosuch' | nosuch
-   | 2 | err | dorvex: unknown option --bogus | --bogus
-   | 2 | err | dorvex: unknown option -x | -x
# options belong after the command: before it they would be dropped and the job run without them
-   | 2 | err | dorvex remind: --json comes before the command: options go after it | --json remind --db $DB
-   | 2 | err | dorvex remind: --today comes before the command | --today 2026-12-21 remind --db $DB --days 7
-   | 2 | err | dorvex check: --bogus comes before the command | --bogus check --db $DB
-   | 2 | err | dorvex check: --db comes before the command | --db $DB check
-   | 2 | err | dorvex check: -x comes before the command | -x check --db $DB
-   | 2 | err | dorvex check: unexpected argument 'c.db' before the command | c.db check --db $DB
-   | 0 | out | Usage: dorvex check [OPTIONS] | --help check
-   | 0 | out | dorvex 0.1.0 | --version check
# help: in a clerk's words, with an example
-   | 0 | out | dorvex seed --db community.db | seed --help
-   | 0 | out | --user ID | check --help
-   | 0 | out | the user id of the clerk | check --help
-   | 0 | out | the community number | check --help
-   | 0 | out | dorvex check --db community.db | check --help
-   | 0 | out | days to look ahead | remind --help
-   | 0 | out | a value that is not a number of 1 to 5 | pending --help
-   | 0 | out | dorvex pending --db community.db | pending --help
-   | 0 | out | dorvex validate sfzh | validate --help
-   | 0 | out | dorvex probe --profile | probe --help
# an unknown option is named as unknown, also when it comes last
-   | 2 | err | dorvex seed: unknown option --bogus | seed --db $DIR/new.db --bogus
-   | 2 | err | dorvex check: unknown option --bogus | check --db $DB --bogus
-   | 2 | err | dorvex check: unknown option --bogus | check --bogus --db $DB
-   | 2 | err | dorvex remind: unknown option --bogus | remind --db $DB --bogus
-   | 2 | err | dorvex pending: unknown option --colour | pending --db $DB --colour blue
-   | 2 | err | dorvex validate: unknown option --csv | validate sfzh --csv x
-   | 2 | err | dorvex probe: unknown option --bogus | probe --bogus
-   | 2 | err | dorvex check: unexpected argument 'extra' | check --db $DB extra
-   | 2 | err | dorvex check: unknown option -x | check --db $DB -x
-   | 2 | err | dorvex validate: unknown option -x | validate sfzh -x
-   | 2 | err | see 'dorvex check --help' | check --db $DB --bogus
# values
-   | 2 | err | dorvex check: --db needs a value | check --db
-   | 2 | err | --db DB is required | seed
-   | 2 | err | --db DB is required | check
-   | 2 | err | --db DB is required | remind --days 7
-   | 2 | err | --db DB is required | pending
-   | 2 | err | --batch takes a whole number from 1 to 2147483647, not '0' | check --db $DB --batch 0
-   | 2 | err | --today takes a date YYYY-MM-DD, not '2026-02-30' | check --db $DB --today 2026-02-30
-   | 2 | err | --today takes a date YYYY-MM-DD | remind --db $DB --today 2026-13-01
-   | 2 | err | --answer takes a whole number from 1 to 3, not '7' | remind --db $DB --answer 7
-   | 2 | err | --user takes a whole number | pending --db $DB --user x
-   | 2 | err | --persons takes a whole number from 0 to 10000000 | seed --db $DIR/new.db --persons 10000001
# the reminder box has two buttons; a seed of no persons is a seed
-   | 1 | err | cannot read $DIR/none.db | remind --db $DIR/none.db --answer 1
-   | 1 | err | cannot read $DIR/none.db | remind --db $DIR/none.db --answer 2
-   | 2 | err | --answer takes a whole number from 1 to 3, not '0' | remind --db $DB --answer 0
-   | 2 | err | --answer takes a whole number from 1 to 3, not '4' | remind --db $DB --answer 4
-   | 0 | out | created | seed --db $DIR/empty.db --persons 0
# a file that is missing or cannot be read: exit 1, one shape everywhere
-   | 1 | err | dorvex check: cannot read $DIR/none.db: no such file | check --db $DIR/none.db
-   | 1 | err | dorvex remind: cannot read $DIR/none.db: no such file | remind --db $DIR/none.db
-   | 1 | err | dorvex pending: cannot read $DIR/none.db: no such file | pending --db $DIR/none.db
-   | 1 | err | dorvex probe: cannot read $DIR/none.txt: no such file | probe --profile $DIR/none.txt
-   | 1 | err | dorvex check: cannot read $DIR: it is a folder | check --db $DIR
# the record views
-   | 1 | err | cannot read the record views folder $DIR/nowhere: no such folder | check --db $DB --views $DIR/nowhere
-   | 1 | err | $DIR/noviews holds no record views: the check needs the client's 44 files | check --db $DB --views $DIR/noviews
-   | 1 | err | $DIR/someviews lacks 22 of the client's record views: d_ge_personinfo_f.dwo, | check --db $DB --views $DIR/someviews
-   | 1 | err | dorvex check: no check item could be counted: the run has no pass rate | check --db $DB --views $DIR/someviews
# the check
-   | 0 | out | 合格率： | check --db $DB --today 2026-06-15
-   | 0 | err | dorvex check: batch 1 | check --db $DB --today 2026-06-15
-   | 0 | err | dorvex check: batch 2 | check --db $DB --today 2026-06-15 --batch 2
-   | 1 | err | the batch picker offers no batch 9; it offers 1, 2 | check --db $DB --batch 9
# a check that cannot run leaves yesterday's page; an empty community stores no score
-   | 1 | err | the batch picker offers no batch 9 | check --db $DB --batch 9 --html $DIR/page
-   | 0 | page | yesterday's page | --version
-   | 1 | err | dorvex check: no community in the database | check --db $DIR/nobody.db --today 2026-06-15 --html $DIR/page
-   | 0 | page | yesterday's page | --version
ro  | 1 | err | is read-only: the check runs and shows its results, but nothing will be saved | check --db $DIR/ro/demo.db --today 2026-06-15
ro  | 1 | err | dorvex check: nothing was saved ($DIR/ro/demo.db is read-only); not saved: | check --db $DIR/ro/demo.db --today 2026-06-15
ro  | 1 | out | 合格率： | check --db $DIR/ro/demo.db --today 2026-06-15
# the reminder and the pending items
-   | 0 | out | reminder off | remind --db $DB --today 2026-06-15
-   | 0 | out | 待办事务提醒 | remind --db $DB --days 7 --today 2026-06-15
-   | 0 | err | --days '7 or 1=1' is not a number of 1 to 5 digits: the deadline conditions are left out | remind --db $DB --days '7 or 1=1' --today 2026-06-15
-   | 0 | err | --days '7.5' is not a number of 1 to 5 digits | pending --db $DB --days 7.5 --today 2026-06-15
-   | 0 | out | "answer":2}],"wf_open":null | remind --db $DB --days 7 --today 2026-06-15 --answer 2 --json
-   | 2 | err | dorvex remind: --answer 3: the reminder box has 2 buttons, 1 重试(R) and 2 取消 | remind --db $DB --days 7 --today 2026-06-15 --answer 3
env:DORVEX_CLIENT_VIEWS=$DIR/noupdate | 0 | out | "title":"?.issave","text":"sv_mlprecheck","answer":1 | remind --db $DB --days 7 --today 2026-06-15 --answer 2 --json
env:DORVEX_CLIENT_VIEWS=$DIR/noupdate | 0 | out | "title":"待办事务提醒" | remind --db $DB --days 7 --today 2026-06-15 --answer 2 --json
env:DORVEX_CLIENT_VIEWS=$DIR/noupdate | 0 | out | "answer":2}],"wf_open":null | remind --db $DB --days 7 --today 2026-06-15 --answer 2 --json
-   | 0 | out | 待办数量： | pending --db $DB --days 7 --today 2026-06-15
ro  | 1 | err | dorvex pending: nothing was saved | pending --db $DIR/ro/demo.db --days 7 --today 2026-06-15
ro  | 0 | out | 待办事务提醒 | remind --db $DIR/walro/demo.db --days 7 --today 2026-06-15
ro  | 0 | out | 待办事务提醒 | remind --db '$DIR/walro/odd ?#%41.db' --days 7 --today 2026-06-15
ro  | 1 | err | is read-only: the check runs and shows its results, but nothing will be saved | check --db $DIR/walro/demo.db --today 2026-06-15
ro  | 1 | out | 合格率： | check --db $DIR/walro/demo.db --today 2026-06-15
ro  | 1 | err | dorvex check: nothing was saved | check --db $DIR/walro/demo.db --today 2026-06-15
ro  | 1 | err | is read-only: the scan runs and shows its results, but nothing will be saved | pending --db $DIR/walro/demo.db --days 7 --today 2026-06-15
ro  | 1 | out | 待办数量： | pending --db $DIR/walro/demo.db --days 7 --today 2026-06-15
ro  | 1 | err | dorvex pending: nothing was saved | pending --db $DIR/walro/demo.db --days 7 --today 2026-06-15
# validate
-   | 0 | out | ok	110101199003071234 | validate sfzh 110101199003071234 110101199013071234
-   | 0 | out | malformed	110101199013071234 | validate sfzh 110101199003071234 110101199013071234
-   | 0 | out | {"input":"110101199013071234","result":true} | validate sfzh --json 110101199013071234
-   | 0 | out | malformed	-x | validate sfzh -- -x
-   | 2 | err | KIND is required | validate
-   | 2 | err | unknown KIND 'nosuch' (blank, name, name_m, phone, sfzh) | validate nosuch x
tty | 2 | err | no texts: give them as arguments, or pipe them in | validate sfzh
-   | 0 | out | [] | validate sfzh --json
# the probe
-   | 0 | out | Dorvex returned true | probe --profile $SRC/probe/demo_profile.txt
TABLE

fail() { echo "FAIL: $1"; fails=$((fails + 1)); }

# Every whole number at its least and greatest value, and one beyond each. A value taken runs the
# job on to a database it cannot use (exit 1); one beyond is refused, naming the range (exit 2).
while IFS='|' read -r cmd opt least greatest below above target; do
  # shellcheck disable=SC2086
  set -- $cmd $opt $least $greatest $below $above $target
  cmd=$1 opt=$2 least=$3 greatest=$4 below=$5 above=$6 target=${7//\$DIR/$dir}
  for v in "$least" "$greatest"; do
    "$dorvex" "$cmd" --db "$target" "$opt" "$v" >/dev/null 2>"$dir/err" </dev/null
    got=$?
    [ $got -eq 1 ] || fail "$cmd $opt $v: exit $got, $(head -n 1 "$dir/err")"
  done
  for v in "$below" "$above"; do
    "$dorvex" "$cmd" --db "$target" "$opt" "$v" >/dev/null 2>"$dir/err" </dev/null
    got=$?
    [ $got -eq 2 ] && grep -qF -- "$opt takes a whole number from $least to $greatest, not '$v'" \
      "$dir/err" || fail "$cmd $opt $v: exit $got, $(head -n 1 "$dir/err")"
  done
done <<'BOUNDS'
check   | --batch   | 1 | 2147483647           | 0  | 2147483648           | $DIR/none.db
check   | --user    | 0 | 2147483647           | -1 | 2147483648           | $DIR/none.db
pending | --user    | 0 | 2147483647           | -1 | 2147483648           | $DIR/none.db
ui      | --user    | 0 | 2147483647           | -1 | 2147483648           | $DIR/none.db
ui      | --port    | 1 | 65535                | 0  | 65536                | $DIR/none.db
seed    | --persons | 0 | 10000000             | -1 | 10000001             | $DIR/notours.db
seed    | --seed    | 0 | 18446744073709551615 | -1 | 18446744073709551616 | $DIR/notours.db
BOUNDS
# What was not saved names each table once, as the database knows it.
if [ "${reader[0]:-}" != skip ]; then
  for job in check "pending --days 7"; do
    # shellcheck disable=SC2086
    "${reader[@]}" "$dorvex" $job --db "$dir/ro/demo.db" --today 2026-06-15 \
      >/dev/null 2>"$dir/err" </dev/null
    tables=$(sed -n 's/.*; not saved: //p' "$dir/err" | tr ',' '\n' | sed 's/.* to //')
    [ -n "$tables" ] || fail "$job on a read-only file: no summary"
    case $tables in *'"'*) fail "$job: a table named in quotes: $tables" ;; esac
    [ -z "$(echo "$tables" | sort | uniq -d)" ] || fail "$job: a table named twice: $tables"
  done
fi
score=$(sqlite3 "$dir/nobody.db" "select count(*) from ts_dataquality")
[ "$score" = 0 ] || fail "a community without persons got $score scores"

# A misspelt key in a connection text is named as one, and no file of that name is made.
typo="hots=db dbname=community user=clerk"
for job in seed check; do
  (cd "$dir" && "$dorvex" $job --db "$typo" >"$dir/out" 2>"$dir/err" </dev/null)
  got=$?
  [ $got -eq 1 ] && grep -qF "the connection text cannot be read: it has the unknown key 'hots'" \
    "$dir/err" || fail "$job --db '$typo': exit $got, $(cat "$dir/err")"
  [ ! -e "$dir/$typo" ] || fail "$job --db '$typo' made a file of that name"
done

# A nightly job's log: both streams appended to one file. Every line whole and where it
# happened: the failure to write the page after the results, and last.
log=$dir/log
echo "yesterday's last line" >"$log"
"$dorvex" check --db "$db" --today 2026-06-15 --html "$dir/nowhere/page.html" >>"$log" 2>&1
got=$?
[ $got -eq 1 ] || fail "check with a page it cannot write: exit $got"
iconv -f UTF-8 -t UTF-8 "$log" >/dev/null 2>&1 || fail "the log is not whole UTF-8 lines"
failure="dorvex check: cannot write $dir/nowhere/page.html: No such file or directory"
[ "$(tail -n 1 "$log")" = "$failure" ] || fail "the log's last line: $(tail -n 1 "$log")"
rate=$(grep -n '^合格率：' "$log" | cut -d: -f1)
[ "$(head -n 1 "$log")" = "yesterday's last line" ] && [ -n "$rate" ] &&
  [ "$rate" -lt "$(grep -nxF "$failure" "$log" | cut -d: -f1)" ] ||
  fail "the log's lines are out of order"

# The help fits the width it is shown on: 80 columns in a file, the terminal's on a terminal.
for c in "" seed check remind pending validate probe ui; do
  # shellcheck disable=SC2086
  "$dorvex" $c --help >"$dir/out"
  long=$(LC_ALL=C.UTF-8 awk 'length > 80' "$dir/out")
  [ -z "$long" ] || fail "dorvex $c --help: lines beyond 80 columns: $long"
done
script -qec "stty cols 64; $(printf '%q' "$dorvex") remind --help" /dev/null >"$dir/out" </dev/null
long=$(LC_ALL=C.UTF-8 awk '{ sub(/\r$/, "") } length > 64' "$dir/out")
grep -q -- "--days" "$dir/out" && [ -z "$long" ] ||
  fail "remind --help on a terminal of 64 columns: $long"

echo "dorvex CLI: $ran command lines, $fails failed, $skipped skipped"
[ "$fails" -eq 0 ]
