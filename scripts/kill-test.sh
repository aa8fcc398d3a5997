#!/usr/bin/env bash
# Crash test of the preference store: SIGKILLs the autoplaying game again and again, many kills
# right after a game over, and checks after each kill that nothing was lost.
#
#   scripts/kill-test.sh [KILLS] [LANES]      (defaults: 1000 kills over 6 parallel lanes)
#
# Each lane keeps one preference file across its runs. A run plays headless (null rendering,
# fixed step) with --stats, which gains a line in the frame a game ends, after the best score
# and the counters are written. About two kills in three come within 0..20 ms of such a line,
# the rest at a random moment of play. After every kill the file must pass SQLite's integrity
# check, its leaderboard text must be JSON, the best score must be at least the score of every
# game that ended, and neither the best score nor a counter may ever go down. The next run of
# the lane must open the file without a word from the preference store.
# Needs the release build (cmake --build --preset release) and the sqlite3 program.
set -euo pipefail
cd "$(dirname "$0")/.."

KILLS=${1:-1000}
LANES=${2:-6}
GAME=${GAME:-build/release/gobbledorf}
WORK=${WORK:-$(mktemp -d /tmp/gd_kill_XXXXXX)}
COUNTERS=(DB_BestScore SessionsPlayed LevelsPlayed AdClose mLaunchAdsCount)

[ -x "$GAME" ] || { echo "kill-test: no game at $GAME (build the release preset first)" >&2; exit 1; }
# A copy, so a rebuild while the script runs cannot swap the program under it.
cp "$GAME" "$WORK/gobbledorf"
GAME="$WORK/gobbledorf"
command -v sqlite3 >/dev/null || { echo "kill-test: needs the sqlite3 program" >&2; exit 1; }

# Whether the file holds the preferences table: a kill before the game's first write leaves an
# empty file, which the game opens as a fresh store, and so do these checks.
has_prefs() { [ "$(sqlite3 "$1" "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='prefs';")" = 1 ]; }

# One value of the store, 0 when absent.
pref() {
    if has_prefs "$1"; then
        sqlite3 "$1" "SELECT COALESCE((SELECT value FROM prefs WHERE key='$2'), 0);"
    else
        echo 0
    fi
}

now_ms() { date +%s%3N; }

lane() {
    local id=$1 kills=$2 dir="$WORK/lane$1"
    mkdir -p "$dir"
    local db="$dir/prefs.db" fails=0 afterGameOver=0
    declare -A last=()
    for c in "${COUNTERS[@]}"; do last[$c]=0; done
    for ((i = 0; i < kills; i++)); do
        local stats="$dir/stats.jsonl" err="$dir/run.err"
        rm -f "$stats"
        XDG_DATA_HOME="$dir" "$GAME" --headless --render null --autoplay --dt 0.02 --seconds 100000 \
            --seed $((id * 100000 + i)) --prefs "$db" --stats "$stats" >/dev/null 2>"$err" &
        local pid=$! mode=$((RANDOM % 3)) deadline
        if ((mode < 2)); then
            # Right after a game over: the first line saying a game ended, then 0..20 ms more.
            deadline=$(($(now_ms) + 20000))
            until grep -q '"ended":true' "$stats" 2>/dev/null || (($(now_ms) > deadline)); do sleep 0.002; done
            sleep "$(printf '0.%03d' $((RANDOM % 21)))"
            grep -q '"ended":true' "$stats" 2>/dev/null && afterGameOver=$((afterGameOver + 1))
        else
            sleep "$(printf '%d.%03d' $((RANDOM % 2)) $((RANDOM % 1000)))"
        fi
        kill -9 "$pid" 2>/dev/null || true
        local rc=0
        wait "$pid" 2>/dev/null || rc=$?

        local problem=""
        ((rc == 137)) || problem="the run ended by itself (exit $rc): $(head -c 300 "$err")"
        if grep -q "Preferences:" "$err"; then problem="the store complained: $(grep -m1 "Preferences:" "$err")"; fi
        if [ -f "$db" ]; then
            local check
            check=$(sqlite3 "$db" "PRAGMA integrity_check;" 2>&1 || true)
            [ "$check" = "ok" ] || problem="integrity check: $check"
            if has_prefs "$db"; then
                local board
                board=$(sqlite3 "$db" "SELECT COALESCE((SELECT json_valid(value) FROM prefs WHERE key='LocalBestScores'), 1);")
                [ "$board" = "1" ] || problem="LocalBestScores is not JSON"
            fi
            for c in "${COUNTERS[@]}"; do
                local v
                v=$(pref "$db" "$c")
                if ((v < last[$c])); then problem="$c went down from ${last[$c]} to $v"; fi
                last[$c]=$v
            done
            local best=${last[DB_BestScore]} s
            for s in $(grep -o '"ended":true' -n "$stats" 2>/dev/null | cut -d: -f1); do
                local score
                score=$(sed -n "${s}p" "$stats" | grep -o '"score":[0-9]*' | cut -d: -f2)
                if [ -n "$score" ] && ((score > best)); then problem="a game ended with $score but the best is $best"; fi
            done
        fi
        if [ -n "$problem" ]; then
            fails=$((fails + 1))
            echo "lane $id kill $i: $problem" >&2
            cp "$db" "$dir/failed-$i.db" 2>/dev/null || true
        fi
    done
    echo "$id $kills $afterGameOver $fails ${last[DB_BestScore]} ${last[SessionsPlayed]}" >"$dir/result"
}

echo "kill-test: $KILLS kills over $LANES lanes in $WORK"
start=$(date +%s)
per=$((KILLS / LANES))
extra=$((KILLS % LANES))
pids=()
for ((l = 0; l < LANES; l++)); do
    n=$per
    ((l < extra)) && n=$((n + 1))
    lane "$l" "$n" &
    pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

total=0 after=0 failed=0
while read -r id n a f best sessions; do
    total=$((total + n)); after=$((after + a)); failed=$((failed + f))
    echo "  lane $id: $n kills ($a right after a game over), best score $best, $sessions games counted, $f problems"
done < <(cat "$WORK"/lane*/result)
echo "kill-test: $total kills, $after right after a game over, $failed problems, $(($(date +%s) - start)) s"
[ "$failed" -eq 0 ]
