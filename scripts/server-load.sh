#!/usr/bin/env bash
# Load test of the game's server on loopback, on SQLite and on PostgreSQL (a throw-away cluster),
# bounded in count and time: many concurrent clients reading boards and submitting real replays
# (recorded by the game's built-in player on runs the server issued), verification with 1, 2, 4
# and 8 workers, and board reads while 4 workers verify. Prints one line per figure with the
# machine's load average, and writes them all to build/server-load.jsonl.
#   ./scripts/server-load.sh                 GAMES=160 SECONDS_READ=10 CLIENTS=32 ./scripts/server-load.sh
#   DBS=sqlite ./scripts/server-load.sh      (one database only)
set -euo pipefail
cd "$(dirname "$0")/.."
GAMES=${GAMES:-160}
PLAYERS=${PLAYERS:-100}
SECONDS_READ=${SECONDS_READ:-10}
CLIENTS=${CLIENTS:-32}
THREADS=${THREADS:-64}
DBS=${DBS:-"sqlite postgresql"}
WORKERS_LIST=${WORKERS_LIST:-"1 2 4 8"}
bash scripts/setup.sh --dev
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-6}" --target gobbledorf gobbledorf-server bench_server_load >/dev/null
server=build/release/gobbledorf-server load=build/release/bench/server/bench_server_load game=build/release/gobbledorf
out=build/server-load.jsonl
: >"$out"
tmp=$(mktemp -d /tmp/gd-server-load.XXXXXX)
chmod 711 "$tmp" # the PostgreSQL cluster's user reaches its own folder inside
pids=()
pg=""
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -n "$pg" ]; then as_pg "$pg/bin/pg_ctl" -D "$tmp/pg/data" -m immediate -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# PostgreSQL refuses to run as root: then it runs as nobody.
as_pg() {
  if [ "$(id -u)" = 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
figure() { # name json: one line, with the load average, to the screen and the file
  local line
  line=$(python3 -c 'import json,sys; d=json.loads(sys.argv[2]); d["figure"]=sys.argv[1]; d["db"]=sys.argv[3]; d["load"]=open("/proc/loadavg").read().split()[:3]; print(json.dumps(d))' "$1" "$2" "$3")
  echo "$line" | tee -a "$out"
}
sql() { # run SQL on the database under test
  if [ "$db_kind" = sqlite ]; then sqlite3 "$db"; else psql -q -X "$db" >/dev/null; fi
}
requeue() { # every prepared submission waits again, the boards empty: the same replays once more
  sql <<'SQL'
UPDATE submissions SET state = 'queued', claimed_by = NULL, claim_expires_ms = NULL, attempts = 0;
UPDATE runs SET status = 'queued' WHERE status IN ('ranked', 'refused', 'verifying');
DELETE FROM scores;
SQL
}

for db_kind in $DBS; do
  data="$tmp/$db_kind"
  mkdir -p "$data"
  if [ "$db_kind" = sqlite ]; then
    db="$data/scores.db"
  else
    pg=$(ls -d /usr/lib/postgresql/*/ | sort -V | tail -1)
    pg=${pg%/}
    mkdir -p "$tmp/pg"
    [ "$(id -u)" = 0 ] && chown nobody:nogroup "$tmp/pg"
    as_pg "$pg/bin/initdb" -D "$tmp/pg/data" -U gd --auth=trust -E UTF8 --no-sync >/dev/null
    port=$(free_port)
    as_pg "$pg/bin/pg_ctl" -D "$tmp/pg/data" -l "$tmp/pg/log" -w \
      -o "-p $port -k $tmp/pg -c listen_addresses=127.0.0.1 -c max_connections=300" start >/dev/null
    db="postgresql://gd@127.0.0.1:$port/postgres"
  fi
  "$server" serve --port 0 --data "$data" --db "$db" --workers 0 --quiet --rate 0 --threads "$THREADS" \
    >"$data/server.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do grep -q listening "$data/server.out" && break; sleep 0.05; done
  url=$(grep -o 'http://[0-9.:]*' "$data/server.out")
  echo "server-load: $db_kind at $url; recording $GAMES games for $PLAYERS players" >&2
  "$load" prepare --url "$url" --players "$PLAYERS" --games "$GAMES" --out "$data" --game "$game" --jobs "${JOBS:-6}" >/dev/null
  figure submit "$("$load" submit --url "$url" --in "$data" --clients 16)" "$db_kind"
  figure reads-idle "$("$load" reads --url "$url" --in "$data" --seconds "$SECONDS_READ" --clients "$CLIENTS")" "$db_kind"

  # Verification rate: the same queue drained by 1, 2, 4 and 8 workers.
  for w in $WORKERS_LIST; do
    requeue
    start=$(date +%s.%N)
    wp=()
    for _ in $(seq "$w"); do "$server" worker --data "$data" --db "$db" --once 2>>"$data/workers.err" & wp+=($!); done
    wait "${wp[@]}"
    end=$(date +%s.%N)
    figure verify "$(python3 -c "import sys; s=float(sys.argv[2])-float(sys.argv[1]); n=int(sys.argv[3]); w=int(sys.argv[4]); print('{\"workers\": %d, \"replays\": %d, \"seconds\": %.2f, \"perSecond\": %.2f, \"perSecondPerWorker\": %.2f}' % (w, n, s, n/s, n/s/w))" "$start" "$end" "$GAMES" "$w")" "$db_kind"
  done

  # Board reads while four workers verify.
  requeue
  wp=()
  for _ in $(seq 4); do "$server" worker --data "$data" --db "$db" 2>>"$data/workers.err" & wp+=($!); done
  figure reads-verifying "$("$load" reads --url "$url" --in "$data" --seconds "$SECONDS_READ" --clients "$CLIENTS")" "$db_kind"
  left=$(echo "SELECT COUNT(*) FROM submissions WHERE state <> 'done';" | if [ "$db_kind" = sqlite ]; then sqlite3 "$db"; else psql -qtAX "$db"; fi)
  echo "server-load: $left of $GAMES submissions still waiting when the reads ended (the workers were busy throughout if > 0)" >&2
  kill "${wp[@]}" 2>/dev/null || true
  wait "${wp[@]}" 2>/dev/null || true
  kill "${pids[-1]}"
  wait "${pids[-1]}" 2>/dev/null || true
  unset 'pids[-1]'
done
echo "server-load: figures in $out" >&2
