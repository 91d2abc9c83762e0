#!/usr/bin/env bash
# The installed tree on its own: installs the build into a temporary prefix, moves the prefix,
# and runs every subcommand from there. The installed dorvex must find its record views and the
# probe's libraries beside itself, not in the build or source tree.
# usage: install_test.sh BUILD_DIR
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
prefix=$tmp/moved
dorvex=$prefix/bin/dorvex
unset DORVEX_CLIENT_VIEWS DORVEX_PROBE_LIBRARY
fail() { echo "FAIL: $1"; cat "$tmp/out" "$tmp/err" 2>/dev/null | head -30; exit 1; }
run() {  # run WHAT TEXT -- ARGS...: exit 0 and TEXT on stdout
  local what=$1 text=$2
  shift 3
  "$dorvex" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null || fail "$what: exit $?"
  grep -qF -- "$text" "$tmp/out" || fail "$what: no '$text'"
}
for f in bin/dorvex lib/dorvex/libDorvex.so lib/dorvex/libUlvane.so lib/dorvex/libQuillon.so \
         share/dorvex/views/d_ge_personinfo_f.dwo share/dorvex/demo_profile.txt; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
db=$tmp/community.db
run seed "created" -- seed --db "$db" --persons 300 --today 2026-06-15
run check "合格率：" -- check --db "$db" --today 2026-06-15
run remind "待办事务提醒" -- remind --db "$db" --days 7 --today 2026-06-15
run pending "待办数量：" -- pending --db "$db" --days 7 --today 2026-06-15
run validate "malformed" -- validate sfzh 110101199013071234
run probe "Dorvex returned true" -- probe --profile "$prefix/share/dorvex/demo_profile.txt"
# The help's examples, pasted in a folder that holds nothing of dorvex's.
cd "$tmp"
"$dorvex" probe --help | sed -n 's/^  dorvex probe//p' >"$tmp/examples"
[ -s "$tmp/examples" ] || fail "probe --help shows no example"
while read -r line; do
  eval "set -- $line"
  "$dorvex" probe "$@" >"$tmp/out" 2>"$tmp/err" </dev/null || fail "example 'dorvex probe $line'"
done <"$tmp/examples"
echo "installed dorvex: every subcommand ran from the moved prefix"
