#!/usr/bin/env bash
# Sets up the machine, builds the game and its server, and starts the server on 127.0.0.1 with
# SQLite in the user's data folder ($XDG_DATA_HOME/gobbledorf-server, else
# ~/.local/share/gobbledorf-server). The published documents (the ad status and the attribution
# settings, from content/config/APIData.json) are put there when they are absent. Arguments go
# to `gobbledorf-server serve` (for example --port 9000, or --db postgresql://... to use
# PostgreSQL instead). Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
# The server's libraries besides the game's, and python3 for the starting documents.
bash scripts/setup.sh libcpp-httplib-dev libpq-dev python3
echo "server: configuring the release build (build/release)"
cmake --preset release >/dev/null
echo "server: building the game and its server"
cmake --build --preset release --target gobbledorf gobbledorf-server
server=build/release/gobbledorf-server
data="${XDG_DATA_HOME:-$HOME/.local/share}/gobbledorf-server"
mkdir -p "$data"

# The database the server will use: --db from the arguments, else the folder's SQLite file.
db=()
for ((i = 1; i <= $#; i++)); do
  if [ "${!i}" = "--db" ]; then j=$((i + 1)); db=(--db "${!j}"); fi
done

# A document the operator has not put yet gets its starting value.
seed() {
  local path=$1 file
  if [ "$("$server" docs get "$path" --data "$data" "${db[@]}")" = "null" ]; then
    file=$(mktemp)
    cat >"$file"
    "$server" docs set "$path" "$file" --data "$data" "${db[@]}"
    rm -f "$file"
    echo "server: put the starting document $path"
  fi
}
echo '{"ads": true}' | seed ads/status
# The attribution settings the game would otherwise take from its own configuration asset.
python3 - content/config/APIData.json <<'PY' | seed config/gobbledorf
import json, sys
a = json.load(open(sys.argv[1]))
print(json.dumps({
    "SingularAPIKey": a["SingularAPIKey"], "SingularSecretKey": a["SingularSecretKey"],
    "Time": a["SingularTime"], "SingularAdCount": a["SingularAdCount"],
    "TenjinTime": a["TenjinTime"], "TenjinAdCount": a["TenjinAdCount"], "TenjinId": a["TenjinId"],
    "AdjustTime": a["AdjustTime"], "AdjustAdCount": a["AdjustAdCount"], "AdjustId": a["AdjustId"],
    "Sandbox": a["Sandbox"], "KochavaId": a["KochavaId"], "KochavaTime": a["KochavaTime"],
    "KochavaAdCount": a["KochavaAdCount"], "URL": a.get("shareURL", ""),
    "TestingTime": a["TestingTime"], "TestingCount": a["TestingAdCount"]}))
PY

echo "server: the operator's token is in $data/operator-token (unless GOBBLEDORF_OPERATOR_TOKEN is set)"
echo "server: point the game at it with a settings file (README, \"The game's server\")"
exec "$server" serve --data "$data" "$@"
