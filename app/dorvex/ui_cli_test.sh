#!/bin/sh
# dorvex ui as a process: it prints an address with a fresh secret on 127.0.0.1, refuses requests
# without it, serves the page without it and sets no cookie, shows the reminder's box waiting to
# a request that carries the secret in its header, and ends on SIGTERM.
set -eu
dorvex="$1"
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$dorvex" seed --db "$dir/c.db" --persons 200 --today 2026-12-01 >/dev/null
"$dorvex" ui --db "$dir/c.db" --days 30 --today 2026-12-01 >"$dir/out" 2>"$dir/err" &
pid=$!
for _ in $(seq 1 100); do grep -q token= "$dir/out" 2>/dev/null && break; sleep 0.1; done
address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/#token=[0-9a-f]*' "$dir/out") || fail "no address: $(cat "$dir/out" "$dir/err")"
base=${address%%/#token=*}
token=${address##*token=}
[ ${#token} -eq 64 ] || fail "the secret is not 64 hex digits"

code=$(curl -s -o /dev/null -w '%{http_code}' "$base/changes?since=-1")
[ "$code" = 403 ] || fail "without the secret: $code"
code=$(curl -s -o /dev/null -w '%{http_code}' -b "dorvex_token=$token" "$base/changes?since=-1")
[ "$code" = 403 ] || fail "with the secret in a cookie: $code"
curl -s -D "$dir/headers" -o /dev/null "$base/"
grep -q '^HTTP/1.1 200' "$dir/headers" || fail "the page: $(head -1 "$dir/headers")"
! grep -qi '^set-cookie' "$dir/headers" || fail "the page sets a cookie"
curl -s -H "X-Dorvex-Token: $token" "$base/changes?since=-1" >"$dir/changes"
grep -q '"title":"待办事务提醒"' "$dir/changes" || fail "the reminder's box does not wait: $(head -c 300 "$dir/changes")"
grep -q '"name":"w_main"' "$dir/changes" || fail "the frame is not shown"

# A second start draws another secret.
"$dorvex" ui --db "$dir/c.db" >"$dir/out2" 2>&1 &
pid2=$!
for _ in $(seq 1 100); do grep -q token= "$dir/out2" 2>/dev/null && break; sleep 0.1; done
kill "$pid2"; wait "$pid2" || true
other=$(grep -o 'token=[0-9a-f]*' "$dir/out2")
[ "$other" != "token=$token" ] || fail "two starts share a secret"

kill -TERM "$pid"
wait "$pid" || fail "dorvex ui did not end cleanly on SIGTERM"
pid=
"$dorvex" ui 2>/dev/null && fail "no --db accepted"
"$dorvex" ui --db "$dir/c.db" --port 0 2>/dev/null && fail "--port 0 accepted"
echo ok
