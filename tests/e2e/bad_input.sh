#!/usr/bin/env bash
# Bad host arguments at the plug-in's boundary, through fmhost. The test
# plug-in has a function for each converter of the registry (tpAs<kind>):
# each takes an empty value, a 10 MB text, malformed texts and values of
# other types, and gives what the converter makes of it, or the
# dispatcher's failure (-1) with the reason in the log; no host object is
# left alive and the next call works. The JDBC plug-in runs
# jdbc/bad_input.steps on SQLite and H2: huge and malformed arguments, SQL
# of 1 MB, merge templates of thousands of fields.
source "$(dirname "$0")/common.bash"
plugin_env
here=$(dirname "$0")
export TZ=UTC # dates convert to milliseconds in the VM's time zone
# Room for the 10 MB values and the copies made of them (the default heap of
# 64 MB runs out on some, as heap_exhausted.sh shows on purpose).
mkdir -p "$work/appdata/Vantorel"
echo 256 >"$work/appdata/Vantorel/memorysize"
log="$work/docs/VntPlugin Logs/Vantorel Test Plugin_FMPro.log"

cat >"$work/values.json" <<JSON
{ "file": "Values", "layout": "T", "tables": { "T": {
    "fields": { "C": "container", "D": "date" },
    "records": [ { "C": { "file": "$FIXTURES/fmhost/scan.png" }, "D": "2/29/2008" } ] } } }
JSON

# The arguments, one column each: empty, 10 MB of digits (no number to the
# host: more than 400 digits), text, text with digits, a number past 64
# bits, no date, a key-value text with a broken \u escape, a container, a
# date.
columns=('""' '$$big' '"abc"' '"12abc"' '"99999999999999999999999"' '"13/45/2020"' '"a=1¶\u12"' 'C' 'D')
# What each function makes of them; "error -1" is the dispatcher's failure.
# The integer kinds read the host's 32-bit integer (then cut to their
# width), BigDecimal the exact value of the host's double.
matrix=$(cat <<'MATRIX'
Integer       | null | 0 | 0 | 12 | 2147483647 | 13452020 | 112 | 0 | 733101
Long          | null | 0 | 0 | 12 | 2147483647 | 13452020 | 112 | 0 | 733101
BigDecimal    | null | 0 | 0 | 12 | 99999999999999991611392 | 13452020 | 112 | 0 | 733101
Double        | null | 0.0 | 0.0 | 12.0 | 9.999999999999999E22 | 1.345202E7 | 112.0 | 0.0 | 733101.0
Float         | null | 0.0 | 0.0 | 12.0 | 1.0E23 | 1.345202E7 | 112.0 | 0.0 | 733101.0
Short         | null | 0 | 0 | 12 | -1 | 17140 | 112 | 0 | 12205
BigInteger    | null | 0 | 0 | 12 | 2147483647 | 13452020 | 112 | 0 | 733101
Byte          | null | 0 | 0 | 12 | -1 | -12 | 112 | 0 | -83
Boolean       | null | false | false | true | true | true | true | false | true
FMText        |  | 10485760 characters | abc | 12abc | 99999999999999999999999 | 13/45/2020 | a=1\r\u12 | scan.png | 2/29/2008
Reader        |  | 10485760 characters | abc | 12abc | 99999999999999999999999 | 13/45/2020 | a=1\r\u12 | scan.png | 2/29/2008
Date          | null | null | null | null | null | null | null | null | 1204243200000
Timestamp     | null | null | null | null | null | null | null | null | 1204243200000
FMBinary      | empty | null [] 0x0 | null [] 0x0 | null [] 0x0 | null [] 0x0 | null [] 0x0 | null [] 0x0 | scan.png [PNGf, FNAM] 0x0 | null [] 0x0
FileReference | null | null | null | null | null | null | null | null | null
Map           | 0 keys | 1 keys | 1 keys | 1 keys | 1 keys | 1 keys | error -1 | 1 keys | 1 keys
FMData        | null | 10485760 characters | abc | 12abc | 99999999999999999999999 | 13/45/2020 | a=1\r\u12 | scan.png | 2/29/2008
FMType        | FMText  | FMText 10485760 characters | FMText abc | FMText 12abc | FMText 99999999999999999999999 | FMText 13/45/2020 | FMText a=1\r\u12 | FMBinary scan.png | FMText 2/29/2008
File          | null | 10485760 characters | abc | 12abc | 99999999999999999999999 | 13/45/2020 | a=1\r\u12 | scan.png | 2/29/2008
MATRIX
)
# A Number class without the converters above: AtomicLong (no constructor from text).
matrix+=$'\nAtomic        | 0 | error -1 | error -1 | error -1 | error -1 | error -1 | error -1 | error -1 | error -1'

{
  echo 'Set Variable [ $$big ; Value: While ( [ s = "1234567890" ; i = 0 ] ; i < 20 ; [ s = s & s ; i = i + 1 ] ; s ) ]'
  while IFS='| ' read -r kind _; do
    function=tpAs$kind
    [ "$kind" = Atomic ] && function=tpAtomic
    for column in "${columns[@]}"; do echo "$function ( $column )"; done
  done <<<"$matrix"
  echo 'tpEcho ( "still here" )'
} >"$work/converters.fmscript"

"$BUILD/fmhost" --plugin "$TEST_PLUGIN" --check-leaks --json --solution "$work/values.json" "$work/converters.fmscript" \
  >"$work/out" 2>"$work/err" </dev/null || fail "exit $?: $(tail -20 "$work/err")"
got=$(python3 - "$work/out" <<'PY'
import json, sys
rows, last = {}, None
for line in open(sys.argv[1], encoding="utf-8"):
    r = json.loads(line)
    name = r["step"].split(" ")[0]
    if not name.startswith("tp"):
        continue
    last = r["text"] if r["error"] == 0 else "error %d" % r["error"]
    kind = "Atomic" if name == "tpAtomic" else name[4:]
    if name != "tpEcho":
        rows.setdefault(kind, []).append(last.replace("\r", "\\r"))
for kind, cells in rows.items():
    print(" | ".join([kind] + cells))
print(last)
PY
)
expected=$(sed 's/^\(\S*\)  *|/\1 |/' <<<"$matrix"; echo "still here")
[ "$got" = "$expected" ] || fail "converters differ:
$(diff <(echo "$expected") <(echo "$got"))"
# Each failure says why in the log: the broken escape, the missing constructor.
for reason in 'Throwable: java.lang.IllegalArgumentException: Malformed \uxxxx encoding' \
  'Throwable: java.lang.RuntimeException: java.lang.NoSuchMethodException: java.util.concurrent.atomic.AtomicLong.<init>(java.lang.String)'; do
  grep -qF "$reason" "$log" || fail "the log does not say: $reason"
done

run_database() { # name driver jar url other-url identity-column
  echo "== $1"
  DB=$(tr '[:upper:]' '[:lower:]' <<<"$1") DRIVER=$2 JAR=$3 URL=$4 OTHER_URL=$5 IDCOL=$6 \
    python3 "$here/steps.py" "$here/jdbc/bad_input.steps" "$BUILD/fmhost" --check-leaks \
    --solution "$work/people.json" || fail "$1: the steps above differ"
}
cat >"$work/people.json" <<'JSON'
{ "file": "People", "layout": "People", "tables": { "People": { "fields": { "Name": "text" }, "records": [ { "Name": "one" } ] } } }
JSON
run_database SQLite org.sqlite.JDBC /usr/share/java/sqlite-jdbc.jar "jdbc:sqlite:$work/kept.sqlite" "jdbc:sqlite::memory:" \
  "INTEGER PRIMARY KEY AUTOINCREMENT"
run_database H2 org.h2.Driver /usr/share/java/h2.jar "jdbc:h2:$work/kept" "jdbc:h2:mem:other" \
  "INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"
echo "bad_input: ok"
