#!/bin/sh
# --html FILE of `dorvex check` and `dorvex pending` on a freshly seeded demo community: each
# writes its window as one page, the same page for the same run, and a file that cannot be
# written fails the job. usage: html_cli_test.sh DORVEX
set -u
dorvex=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
contains() {  # contains FILE TEXT DESCRIPTION
  grep -q -- "$2" "$1" || fail "$3: no '$2' in $1"
}

for n in 1 2; do
  "$dorvex" seed --db "$dir/demo$n.db" --persons 400 --seed 3 --today 2026-06-15 >/dev/null || exit 1
  "$dorvex" check --db "$dir/demo$n.db" --today 2026-06-15 --html "$dir/check$n.html" \
    >/dev/null 2>"$dir/err" || { fail "check --html"; cat "$dir/err"; }
  "$dorvex" pending --db "$dir/demo$n.db" --days 7 --today 2026-06-15 --html "$dir/pending$n.html" \
    >/dev/null 2>"$dir/err" || { fail "pending --html"; cat "$dir/err"; }
done
contains "$dir/check1.html" 'id="w_dorvex"' "the check page shows the check window"
contains "$dir/check1.html" '合格率：' "the check page shows the pass-rate label"
contains "$dir/check1.html" 'data-row="1"' "the check page shows list rows"
contains "$dir/pending1.html" 'id="w_waitdeal"' "the pending page shows the pending-items window"
contains "$dir/pending1.html" '待办数量：' "the pending page shows the total's label"
cmp -s "$dir/check1.html" "$dir/check2.html" || fail "the same run gives another check page"
cmp -s "$dir/pending1.html" "$dir/pending2.html" || fail "the same scan gives another pending page"
ls "$dir"/*.part >/dev/null 2>&1 && fail "a partial page was left behind"

for cmd in check pending; do
  "$dorvex" "$cmd" --db "$dir/demo1.db" --today 2026-06-15 --html "$dir/no/such/dir/page.html" \
    >/dev/null 2>"$dir/err"
  code=$?
  [ "$code" -eq 1 ] || fail "$cmd --html into a missing folder: exit $code, expected 1"
  contains "$dir/err" "cannot write $dir/no/such/dir/page.html" "$cmd names the page it cannot write"
done

[ "$fails" -eq 0 ] && echo "all --html checks passed"
exit "$fails"
