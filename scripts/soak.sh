#!/usr/bin/env bash
# Soak test: the autoplaying game for an hour of simulated time with the null backend, sampling
# its memory, open files and threads from /proc, and checking all three stay flat.
#
#   scripts/soak.sh [SIMULATED_SECONDS] [DT]      (defaults: 3600 s at 1/60 s a frame)
#
# The run is headless with null rendering and a fixed step, so it goes as fast as the machine
# allows. Samples come every 0.25 s of wall time; the first tenth of the run is warm-up (the
# first scene loads, the pools fill). After it, the resident memory may not grow by more than
# 8 MiB or 10 %, and the open files and threads may not grow at all. The figures and a table of
# samples are printed; the samples are kept in a file beside the work folder.
# Needs the release build (cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_SIM=${1:-3600}
DT=${2:-0.0166667}
GAME=${GAME:-build/release/gobbledorf}
WORK=${WORK:-$(mktemp -d /tmp/gd_soak_XXXXXX)}
[ -x "$GAME" ] || { echo "soak: no game at $GAME (build the release preset first)" >&2; exit 1; }
# A copy, so a rebuild while the script runs cannot swap the program under it.
cp "$GAME" "$WORK/gobbledorf"
GAME="$WORK/gobbledorf"

samples="$WORK/samples.tsv"
echo "soak: $SECONDS_SIM s simulated at dt $DT in $WORK"
start=$EPOCHREALTIME
elapsed() { awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }
XDG_DATA_HOME="$WORK" "$GAME" --headless --render null --autoplay --dt "$DT" --seconds "$SECONDS_SIM" \
    --seed 1 --prefs "$WORK/prefs.db" --stats "$WORK/stats.jsonl" --summary >"$WORK/summary.json" 2>"$WORK/run.err" &
pid=$!
printf 'wall_s\trss_kib\tfds\tthreads\n' >"$samples"
while kill -0 "$pid" 2>/dev/null; do
    if status=$(cat "/proc/$pid/status" 2>/dev/null); then
        rss=$(awk '/^VmRSS:/ {print $2}' <<<"$status")
        threads=$(awk '/^Threads:/ {print $2}' <<<"$status")
        fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
        [ -n "$rss" ] && printf '%s\t%s\t%s\t%s\n' "$(elapsed)" "$rss" "$fds" "$threads" >>"$samples"
    fi
    sleep 0.25
done
rc=0
wait "$pid" || rc=$?
wall=$(elapsed)
if ((rc != 0)); then
    echo "soak: the game exited with $rc" >&2
    cat "$WORK/run.err" >&2
    exit 1
fi

games=$(grep -c '"ended":true' "$WORK/stats.jsonl" || true)
echo "soak: done in ${wall} s wall, $games games; summary $(cat "$WORK/summary.json")"
awk -F'\t' -v out="$WORK" '
    NR == 1 { next }
    { t[n] = $1; rss[n] = $2; fds[n] = $3; thr[n] = $4; n++ }
    END {
        if (n < 8) { print "soak: too few samples (" n ")"; exit 1 }
        w = int(n / 10); if (w < 1) w = 1
        # Baseline: the highest values just after warm-up; end: the highest of the last tenth.
        for (i = w; i < 2 * w; i++) { if (rss[i] > r0) r0 = rss[i]; if (fds[i] > f0) f0 = fds[i]; if (thr[i] > h0) h0 = thr[i] }
        for (i = n - w; i < n; i++) { if (rss[i] > r1) r1 = rss[i]; if (fds[i] > f1) f1 = fds[i]; if (thr[i] > h1) h1 = thr[i] }
        for (i = w; i < n; i++) { if (rss[i] > rmax) rmax = rss[i]; if (fds[i] > fmax) fmax = fds[i]; if (thr[i] > hmax) hmax = thr[i] }
        printf "  samples %d (every 0.25 s), warm-up %d\n", n, w
        printf "  resident memory: %.1f MiB after warm-up, %.1f MiB at the end, %.1f MiB at most\n", r0 / 1024, r1 / 1024, rmax / 1024
        printf "  open files:      %d after warm-up, %d at the end, %d at most\n", f0, f1, fmax
        printf "  threads:         %d after warm-up, %d at the end, %d at most\n", h0, h1, hmax
        step = int(n / 8); if (step < 1) step = 1
        print "  wall_s  rss_MiB  fds  threads"
        for (i = 0; i < n; i += step) printf "  %6.2f  %7.1f  %3d  %7d\n", t[i], rss[i] / 1024, fds[i], thr[i]
        grow = r1 - r0
        ok = (grow <= 8192 || grow <= r0 / 10) && f1 <= f0 && h1 <= h0
        print ok ? "soak: flat" : "soak: NOT flat"
        exit ok ? 0 : 1
    }' "$samples"
