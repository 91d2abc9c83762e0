#!/bin/sh
# End-to-end test of `dorvex remind` and `dorvex pending` on a freshly seeded demo community:
# usage errors, the reminder box and what it opens, the scan's report and its JSON form.
# usage: pending_cli_test.sh DORVEX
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
lacks() {  # lacks FILE TEXT DESCRIPTION
  if grep -q -- "$2" "$1"; then echo "FAIL: $3: '$2' in"; cat "$1"; fails=$((fails + 1)); fi
}

"$dorvex" seed --db "$dir/demo.db" --persons 800 --seed 3 --today 2026-06-15 >/dev/null || exit 1
day="--today 2026-06-15"

for cmd in remind pending; do
  expect 0 "$cmd help" -- "$dorvex" $cmd --help
  contains "$dir/out" "--db DB" "$cmd help text"
  expect 2 "$cmd without --db" -- "$dorvex" $cmd
  expect 2 "$cmd bad date" -- "$dorvex" $cmd --db "$dir/demo.db" --today 2026-13-01
  expect 2 "$cmd unknown option" -- "$dorvex" $cmd --db "$dir/demo.db" --colour blue
  expect 1 "$cmd missing database" -- "$dorvex" $cmd --db "$dir/none.db"
  printf 'not a database' >"$dir/text.db"
  expect 1 "$cmd foreign file" -- "$dorvex" $cmd --db "$dir/text.db"
done
expect 2 "remind bad answer" -- "$dorvex" remind --db "$dir/demo.db" --answer 7
expect 2 "pending bad user" -- "$dorvex" pending --db "$dir/demo.db" --user x

expect 0 "remind off" -- "$dorvex" remind --db "$dir/demo.db" $day
contains "$dir/out" "reminder off" "no days, no reminder"
expect 0 "remind" -- "$dorvex" remind --db "$dir/demo.db" --days 7 $day
contains "$dir/out" "待办事务提醒" "reminder title"
contains "$dir/out" "条待办便民事务信息" "open cases counted"
contains "$dir/out" "将要到达下次复审时间的低保户" "reviews counted"
contains "$dir/out" 'wf_open("901") -> 1: opened w_waitdeal' "first button opens the window"
expect 0 "remind not a number" -- "$dorvex" remind --db "$dir/demo.db" --days "7 or 1=1" $day
lacks "$dir/out" "复审" "no number, no review line"
contains "$dir/out" "待办便民事务信息" "open cases still counted"
expect 0 "remind second button" -- "$dorvex" remind --db "$dir/demo.db" --days 7 $day --answer 2 --json
contains "$dir/out" '"wf_open":null' "second button opens nothing"
contains "$dir/out" '"answer":2' "answer in JSON"

expect 0 "pending" -- "$dorvex" pending --db "$dir/demo.db" --days 7 $day
contains "$dir/out" "ge_personinfo" "items listed"
contains "$dir/out" "临时保存记录" "state categories"
contains "$dir/out" "\[提示信息\] 待办数量为" "total message"
contains "$dir/out" "】待办项目记录：共" "first item opened"
expect 0 "pending not a number" -- "$dorvex" pending --db "$dir/demo.db" --days 7.5 $day
lacks "$dir/out" "将要到达下次复审时间的低保户" "no number, no review category"
contains "$dir/out" "待办便民事务信息" "open cases still a category"
expect 0 "pending null days" -- "$dorvex" pending --db "$dir/demo.db" $day
lacks "$dir/out" "待办便民事务信息" "null days, no deadline category"
contains "$dir/out" "临时保存记录" "null days still lists the state categories"
expect 0 "pending json" -- "$dorvex" pending --db "$dir/demo.db" --days 7 $day --json --user 4
contains "$dir/out" '"sle_degree":"' "total in JSON"
contains "$dir/out" '"toolbarstatus":' "item columns in JSON"
contains "$dir/out" '"condition":"issave=' "category columns in JSON"
contains "$dir/out" '的权限!' "refusal for a user without roles"
contains "$dir/out" '的权限!","icon":"Information!","buttons":"OK!","default":1,"answer":1}' \
  "the refusal's box in JSON"
contains "$dir/out" '"run":{"today":"2026-06-15"}}$' "the day of the scan in JSON"

[ "$fails" -eq 0 ] && echo "pending CLI: all passed"
exit "$fails"
