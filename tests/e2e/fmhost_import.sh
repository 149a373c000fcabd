#!/usr/bin/env bash
# Import Records from an XML data source served over HTTP on the loopback
# interface: the FMPXMLRESULT fixture read field by field into new records
# (names matched, values read as the fields' types), and the error codes of
# a document with ERRORCODE 401, a cut-off document, one that is no
# FMPXMLRESULT, documents with elements out of place (a DATA inside the
# ERRORCODE, an ERRORCODE inside a DATA, a FIELD inside a ROW) or an
# ERRORCODE past the int range, a missing document, a closed port, an
# unsupported protocol, no URL and no table.
source "$(dirname "$0")/common.bash"

timeout 120 python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$FIXTURES/fmhost" >"$work/http.log" 2>&1 &
server=$!
port=
for _ in $(seq 600); do
  port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\).*/\1/p' "$work/http.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the HTTP server did not start: $(cat "$work/http.log")"
url="http://127.0.0.1:$port"

import() { echo "Import Records [ XML data source: \"$url/$1\" ; Table: \"${2:-Imports}\" ]"; }
row='name & "|" & amount & "|" & ${paid on} & "|" & at & "|" & changed'
{
  import feed.xml
  echo 'Go to Layout [ "Imports" ]'
  echo 'Get ( FoundCount ) & " " & Get ( RecordNumber )'
  echo "$row"
  echo 'Go to Record [ Next ]'
  echo "$row"
  echo 'Go to Record [ Next ]'
  echo "$row & \"|\" & GetAsNumber ( amount )"
  import empty.xml
  import truncated.xml
  import other.xml
  import misplaced-data.xml
  import errorcode-in-data.xml
  import field-in-row.xml
  import errorcode-overflow.xml
  import missing.xml
  echo 'Import Records [ XML data source: "http://127.0.0.1:1/feed.xml" ; Table: "Imports" ]'
  echo 'Import Records [ XML data source: "https://127.0.0.1/feed.xml" ; Table: "Imports" ]'
  echo 'Import Records [ XML data source: "no url" ; Table: "Imports" ]'
  import feed.xml Nowhere
  echo 'Get ( FoundCount )'
} >"$work/steps"
"$BUILD/fmhost" --no-plugin --json --solution "$FIXTURES/fmhost/demo.json" "$work/steps" >"$work/out" 2>"$work/err" \
  || fail "exit $?: $(cat "$work/err")"
# error, imported and errorcode of each Import Records, in order.
grep '^{"step":"Import Records' "$work/out" | sed 's/.*"error":\([0-9]*\),.*"imported":\([0-9]*\),"errorcode":\([0-9a-z]*\)}$/\1 \2 \3/' \
  >"$work/imports"
diff -u - "$work/imports" <<'EXPECTED' || fail "import outcomes differ: $(cat "$work/out")"
0 3 0
401 0 401
718 1 0
717 0 null
717 0 null
717 0 0
717 0 0
717 0 null
1631 0 null
1631 0 null
1626 0 null
1630 0 null
106 0 null
EXPECTED
grep -v '^{"step":"Import Records' "$work/out" | sed 's/.*"text":"\(.*\)"}$/\1/' | grep -v '^$' >"$work/values"
diff -u - "$work/values" <<'EXPECTED' || fail "imported values differ: $(cat "$work/out")"
3 1
Ada & Co <Ltd>|12.5|7/1/2008|15:04:05|7/1/2008 15:04:05
Zoë\rLine two|10000000000|||12/31/1999 23:59:59
Grace|-3|not a date|0:00:01||-3
4
EXPECTED
grep -q 'field "extra" of the data source has no field in Imports' "$work/err" || fail "unmatched field not reported"

# The same document without a length (ended by closing, as the plug-in's
# feed sends it), chunked, and behind a redirect.
cat >"$work/framing.py" <<'PY'
import socketserver, sys
body = open(sys.argv[1], "rb").read()
class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        path = self.rfile.readline().split()[1].decode()
        while self.rfile.readline().strip():
            pass
        w = self.wfile.write
        if path == "/close":
            w(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n" + body)
        elif path == "/chunked":
            w(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
            for i in range(0, len(body), 100):
                piece = body[i:i + 100]
                w(b"%x;ext=1\r\n" % len(piece) + piece + b"\r\n")
            w(b"0\r\n\r\n")
        elif path == "/trailers":
            w(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n%x\r\n" % len(body) + body + b"\r\n0\r\n")
            try:
                while True:
                    w(b"X-Padding: " + b"x" * 1000 + b"\r\n")
            except OSError:
                pass
        else:
            w(b"HTTP/1.1 302 Found\r\nLocation: /chunked\r\nContent-Length: 0\r\n\r\n")
server = socketserver.TCPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
timeout 120 python3 "$work/framing.py" "$FIXTURES/fmhost/feed.xml" >"$work/framing.log" 2>&1 &
framing=$!
trap 'kill "$framing" 2>/dev/null || true; cleanup' EXIT
wait_for_output "$work/framing.log"
url="http://127.0.0.1:$(head -n 1 "$work/framing.log")"
out=$("$BUILD/fmhost" --no-plugin --solution "$FIXTURES/fmhost/demo.json" \
  -e "$(import close)" -e "$(import chunked)" -e "$(import redirect)" 2>/dev/null) || fail "framing: exit $?"
[ "$out" = $'imported 3 records\nimported 3 records\nimported 3 records' ] || fail "framing: $out"
# Endless trailer fields after the last chunk end the transfer instead of
# keeping it going; the rows read before stay.
out=$("$BUILD/fmhost" --no-plugin --solution "$FIXTURES/fmhost/demo.json" -e "$(import trailers)" 2>/dev/null) \
  || fail "trailers: exit $?"
[ "$out" = $'imported 3 records\nerror 1631: the answer\'s trailer is too long' ] || fail "trailers: $out"
echo "fmhost_import: ok"
