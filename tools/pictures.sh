#!/usr/bin/env bash
# Pictures of the module's windows for the README, drawn without a display: a fresh sample
# exchange database, one incoming order worked through (filled, talked, saved), and the module's
# form for it, page by page, grabbed by `pt-host snapshot`, and the operator's workstation window
# with the order in its table.
#   bash tools/pictures.sh [BUILD_DIR]     (build/ by default; pt-host and pt_Incoming.so built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
host=$build/pt-host
out=$root/docs/pictures
[ -x "$host" ] || { echo "pictures: $host is not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The module keeps its log beside the host's executable: here, the work folder.
export PT_HOST_EXE=$work/pt-host
mkdir -p "$out"

"$host" db init "$work/exchange.db" >/dev/null
cat >"$work/order.json" <<'JSON'
{
  "name": "An incoming order from Moscow, talked and kept open",
  "start": "15.03.2024 10:30:00",
  "steps": [
    {"do": "session", "operator": 17},
    {"do": "create", "order": "order"},
    {"do": "fill", "order": "order", "code": "495", "oper": "12", "norder": "345",
     "surname": "ИВАНОВ ИВАН", "zakdur": "180", "services": "УВЕД", "category": "0"},
    {"do": "call", "call": "A", "party": "A", "ani": "4957654321", "channel": 5, "state": 2,
     "category": 1, "info": "МОСКВА, ЗАКАЗ 345"},
    {"do": "attach", "order": "order", "call": "A"},
    {"do": "connect", "order": "order", "channel": 7},
    {"do": "talk", "order": "order", "seconds": 200, "continueEvery": 60},
    {"do": "end", "order": "order"},
    {"do": "save", "order": "order"},
    {"do": "summary", "order": "order"}
  ]
}
JSON
number=$("$host" run "$work/order.json" --db "$work/exchange.db" |
  sed -n 's/^ *number \([0-9][0-9]*\), queue.*/\1/p' | head -n 1)
[ -n "$number" ] || { echo "pictures: the order was not made" >&2; exit 1; }

"$host" snapshot "$out/form.png" --db "$work/exchange.db" --order "$number" --page main
"$host" snapshot "$out/extra.png" --db "$work/exchange.db" --order "$number" --page extra
"$host" snapshot "$out/history.png" --db "$work/exchange.db" --order "$number" --page history
"$host" operator --db "$work/exchange.db" --picture "$out/operator.png"
"$host" panel PT_ACCOUNT_NFO --db "$work/exchange.db" --account 1 >"$out/account_panel.html"
echo "pictures: order $number drawn into $out"
