#!/usr/bin/env bash
# End-to-end test of `dorvex validate`: plain and JSON output, standard input with CRLF, a
# byte-order mark and malformed UTF-8, exit codes, usage errors.
# usage: validate_cli_test.sh PATH_TO_DORVEX
set -u
dorvex=$1
fails=0

# expect NAME EXPECTED_RC EXPECTED_STDOUT -- ARGS... (stdin from $stdin_bytes when set)
expect() {
  local name=$1 want_rc=$2 want_out=$3
  shift 4
  local out rc
  if [ -n "${stdin_bytes+x}" ]; then
    out=$(printf "$stdin_bytes" | "$dorvex" validate "$@" 2>/dev/null; echo "rc=$?")
  else
    out=$("$dorvex" validate "$@" 2>/dev/null </dev/null; echo "rc=$?")
  fi
  rc=${out##*rc=}
  out=${out%rc=*}
  if [ "$rc" != "$want_rc" ] || [ "$out" != "$want_out" ]; then
    echo "FAIL $name: rc=$rc (want $want_rc)"
    echo "--- got:";  printf '%s' "$out"
    echo "--- want:"; printf '%s' "$want_out"
    fails=$((fails + 1))
  fi
}

tab=$'\t'
expect name-plain 0 "ok${tab}张三
malformed${tab}张 三
malformed${tab}张三、李四
ok${tab}约翰·史密斯
" -- name 张三 '张 三' 张三、李四 约翰·史密斯

expect name_m-json 0 '[
  {"input":"张三、李四","result":false},
  {"input":"张 \"三\\","result":true}
]
' -- name_m --json 张三、李四 '张 "三\'

expect blank-plain 0 "欧阳小明${tab} 欧阳  小 明  
${tab}   
" -- blank ' 欧阳  小 明  ' '   '

expect blank-json-control 0 '[
  {"input":" a\tb\u0001","result":"a\tb\u0001"}
]
' -- blank --json $' a\tb\x01'

expect empty-json 0 '[]
' -- sfzh --json

expect dashdash 0 "malformed${tab}--json
" -- phone -- --json

stdin_bytes='\xef\xbb\xbf13912345678\r\n0871-6512\n\xff\xfe\n0871转8012'
expect phone-stdin 1 "ok${tab}13912345678
malformed${tab}0871-6512
error${tab}line 3: malformed UTF-8
ok${tab}0871转8012
" -- phone -

stdin_bytes='11010519491231002X\n11010519491231002x\n\xc3\x28\n\n'
expect sfzh-stdin-json 1 '[
  {"input":"11010519491231002X","result":false},
  {"input":"11010519491231002x","result":true},
  {"input":"�(","result":null,"error":"line 3: malformed UTF-8"},
  {"input":"","result":true}
]
' -- sfzh --json -
unset stdin_bytes

expect malformed-argument 1 "ok${tab}张三
error${tab}argument 2: malformed UTF-8
" -- name 张三 $'\xe5\xbc'

expect unknown-kind 2 "" -- nosuch x
expect unknown-option 2 "" -- name --csv x
expect no-kind 2 "" --

if [ "$fails" -ne 0 ]; then
  echo "$fails case(s) failed"
  exit 1
fi
echo "all cases passed"
