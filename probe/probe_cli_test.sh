#!/usr/bin/env bash
# End-to-end test of `dorvex probe`: the reply read back attribute by attribute, the requests in
# order (14 log requests, the USB count, the network-card request), the masked access code, JSON.
set -euo pipefail
dorvex=$1
profile=$2
out=$("$dorvex" probe --profile "$profile")
fail() { echo "FAIL: $1"; echo "$out"; exit 1; }
grep -q "Dorvex returned true" <<<"$out" || fail "result"
grep -qE "^  _1 +operating-system name +Windows XP Professional$" <<<"$out" || fail "_1"
grep -qE "^  _2 +operating-system language +中文\(简体\)$" <<<"$out" || fail "_2 (code page 936 round trip)"
grep -qE "^  _6 +processor speed +2.39 GHz$" <<<"$out" || fail "_6"
grep -qE "^  _16 +adapter type +WLAN$" <<<"$out" || fail "_16"
grep -qE "^  _21 +wireless signal quality *$" <<<"$out" || fail "_21 (-62 has no word)"
grep -qE "^  _24 +wireless LAN in use +是$" <<<"$out" || fail "_24"
grep -qE "^  _13 +web reachable \(0/1\) +1$" <<<"$out" || fail "_13 (web test against 127.0.0.1)"
grep -q "requests received by the web service (16):" <<<"$out" || fail "request count"
grep -qE "^   1\. POST /Entry.cgi\?service=WRITE_LOG&app=pavora&pass=\*\*\*\*-check-start-" <<<"$out" || fail "start log"
grep -qE "^  12\. POST /Entry.cgi\?service=GET_USBCOUNT&app=pavora&pass=\*\*\*\*\*&dateTime=0380$" <<<"$out" || fail "masked USB request"
grep -qE "^  16\. POST /Entry.cgi\?service=SYSGETNETCARDINFO&app=pavora$" <<<"$out" || fail "network-card request"
if grep -q 40738 <<<"$out"; then fail "access code shown"; fi
json=$("$dorvex" probe --profile "$profile" --json)
grep -q '"ok":true' <<<"$json" || fail "json ok"
grep -q '"name":"_5","meaning":"USB device count (from the web service)","value":"' <<<"$json" || fail "json _5"
if "$dorvex" probe --bogus >/dev/null 2>&1; then fail "usage error not reported"; fi
# A profile that is no file of a profile's size is refused at once, and says why.
big=$(mktemp)
trap 'rm -f "$big"' EXIT
head -c 1048577 /dev/zero | tr '\0' '#' >"$big"
for bad in /dev/zero "$big"; do
  if err=$(timeout 10 "$dorvex" probe --profile "$bad" 2>&1 >/dev/null); then
    fail "the profile $bad accepted"
  fi
  grep -qE "is not a regular file|holds 1048577 bytes; a profile holds at most 1048576" <<<"$err" ||
    fail "the profile $bad: $err"
done
echo "probe cli ok"
