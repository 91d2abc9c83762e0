#!/bin/sh
# End-to-end test of `dorvex check` on a freshly seeded demo community: exit codes, the text and
# JSON forms, progress on stderr, the stored score, a user without rights and a second run.
# usage: check_cli_test.sh DORVEX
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

expect 0 "help" -- "$dorvex" check --help
contains "$dir/out" "--batch N" "help text"
expect 2 "no --db" -- "$dorvex" check
contains "$dir/err" "--db DB is required" "missing --db"
expect 2 "bad batch" -- "$dorvex" check --db "$dir/demo.db" --batch 0
expect 2 "bad date" -- "$dorvex" check --db "$dir/demo.db" --today 2026-02-30
expect 2 "unknown option" -- "$dorvex" check --db "$dir/demo.db" --colour blue
expect 1 "no database" -- "$dorvex" check --db "$dir/none.db"

expect 0 "seed" -- "$dorvex" seed --db "$dir/demo.db" --persons 600 --today 2026-06-15
expect 0 "check" -- "$dorvex" check --db "$dir/demo.db" --today 2026-06-15
contains "$dir/err" "\[1/" "progress on stderr"
contains "$dir/out" "合格率：" "pass rate"
contains "$dir/out" "系统不合格数据综合统计报告" "report"
contains "$dir/out" "不符合数据检查模板" "template finding"
contains "$dir/out" "\[提示信息\] 数据合格率为" "rate message"
rate=$(sed -n 's/^合格率：//p' "$dir/out")
if command -v sqlite3 >/dev/null 2>&1; then
  expect 0 "stored score" -- sqlite3 "$dir/demo.db" "select GainScore from TS_DataQuality"
  contains "$dir/out" "^$rate" "stored score equals the rate shown ($rate)"
fi

expect 0 "json" -- "$dorvex" check --db "$dir/demo.db" --today 2026-06-15 --batch 2 --json
for key in '"items":\[' '"findings":\[' '"report":{' '"sle_degree":"' '"messages":\[' \
           '"save3condition":' '"tablesql":' '"idcard3":'; do
  contains "$dir/out" "$key" "json $key"
done
lacks "$dir/err" "wf_rowcount" "no count failure"
# What the run used, and each box with its buttons and answer, as the text shows them: OPTIONS |
# the run's JSON.
while IFS='|' read -r opts run; do
  # shellcheck disable=SC2086
  expect 0 "json $opts" -- "$dorvex" check --db "$dir/demo.db" --today 2026-06-15 $opts --json
  contains "$dir/out" "\"run\":{$run}}\$" "run of $opts"
  contains "$dir/out" '"title":"提示信息","text":"数据合格率为[0-9.]*!","icon":"Information!","buttons":"OK!","default":1,"answer":1}' \
    "rate box of $opts"
done <<'EOF'
|"today":"2026-06-15","batch":1,"community":"[0-9]\{1,\}"
--batch 2 --community 999|"today":"2026-06-15","batch":2,"community":"999"
EOF

expect 0 "user without rights" -- "$dorvex" check --db "$dir/demo.db" --user 4
contains "$dir/out" "您没有操作【" "refusal"

# Without the form views no item can be counted: no rate is shown or claimed, and the job fails.
mkdir "$dir/views"
cp "$(dirname "$0")/../../platform/client/views/"d_*.dwo "$dir/views/"
rm "$dir/views/"*_f.dwo
expect 1 "nothing counted" -- "$dorvex" check --db "$dir/demo.db" --views "$dir/views"
contains "$dir/out" "settransobject" "the items' own boxes"
lacks "$dir/out" "数据合格率为" "no rate message"
lacks "$dir/out" "本系统还没有录入数据" "no claim that nothing was entered"

if [ "$fails" -ne 0 ]; then echo "$fails failure(s)"; exit 1; fi
echo "check CLI: all passed"
