#!/usr/bin/env bash
# Times fdkeeper on large sources beside `cat source > dest`: mined and local
# at 100,000 and 1,000,000 dependencies, and 4,096 disjoint copies of one
# small shape (81,920 distinct names). For each: cat, the floor (the same
# dependencies with a one-name decomposition: reading, numbering and echo),
# the plain run and each option, with the peak memory of every run. Writes
# docs/bench-throughput.md (the targets) and docs/bench-throughput.svg (MB/s).
# Run from the repository root: `make bench`. SEED picks the inputs.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${RUNS:-7}
LIMIT=${LIMIT:-120}   # seconds a run may take before it counts as a timeout
SIZES=${SIZES:-mined-100000 mined-1000000 local-100000 local-1000000 copies-4096}

. bench/common.sh

rows=$BUILD/throughput.csv
: >"$rows"


for sized in $SIZES; do
  kind=${sized%-*}
  n=${sized#*-}
  source=$inputs/$sized.txt
  floor=$inputs/$sized.floor.txt
  "$BUILD/bench/generate" "$kind" "$n" "$SEED" >"$source"
  { echo c0; echo; sed '1,/^$/d' "$source"; } >"$floor"
  bytes=$(stat -c %s "$source")
  # Each "seconds,kilobytes", "timeout,kilobytes" or "failed,kilobytes";
  # cat, the floor, the plain run and the options in turn, round after round,
  # so that a ratio compares runs that met the same load.
  mapfile -t m < <("$measure" "$RUNS" "$LIMIT" \
    "$BUILD/cat.txt" -- cat "$source" :: \
    /dev/null -- "$tool" "$floor" "$BUILD/report.txt" :: \
    /dev/null -- "$tool" "$source" "$BUILD/report.txt" :: \
    /dev/null -- "$tool" --explain "$source" "$BUILD/report.txt" :: \
    /dev/null -- "$tool" --lossless "$source" "$BUILD/report.txt" :: \
    /dev/null -- "$tool" --repair "$source" "$BUILD/report.txt" :: \
    /dev/null -- "$tool" --cover "$source" "$BUILD/report.txt" :: \
    /dev/null -- "$tool" --decompose "$source" "$BUILD/report.txt" || true)
  line=$sized,$bytes
  for i in 0 1 2 3 4 5 6 7; do line+=,${m[i]:-failed,0}; done
  echo "$line" | tee -a "$rows"
done

{
echo "Large sources beside \`cat source > dest\` (median of up to $RUNS runs each,"
echo "seed $SEED, $LIMIT s at most a run; \`make bench\`, \`bench/throughput.sh\`)."
echo "The floor reads, numbers and echoes the same dependencies with a one-name"
echo "decomposition. Memory: the peak resident size of the run."
echo
awk -F, '
  function row(measure, target, value, pass, absolute) {
    printf "| %s | %s | %s | %s | %s |\n", measure, target, value, pass ? "pass" : "FAIL", absolute
  }
  function ratio(a, b) { return (a + 0 > 0 && b + 0 > 0) ? a / b : -1 }
  function shown(r) { return r < 0 ? "n/a" : sprintf("%.1f", r) }
  function mb(kb) { return sprintf("%.1f MB", kb / 1024) }
  {
    k = $1; mbytes = $2 / 1048576
    cat = $3; floor = $5; plain = $7
    if (mbytes >= 1) {
      r = ratio(plain, cat)
      row("plain / cat, " k, "<= 10", shown(r), r >= 0 && r <= 10,
          sprintf("%.3f s / %.3f s, floor %.3f s", plain, cat, floor))
    }
    split("--explain --lossless --repair --cover --decompose", names, " ")
    split("3 3 5 20 50", bound, " ")
    for (i = 1; i <= 5; i++) {
      t = $(9 + 2 * (i - 1))
      r = ratio(t, plain)
      row(names[i] " / plain, " k, "<= " bound[i], t ~ /^[0-9.]+$/ ? shown(r) : t,
          r >= 0 && r <= bound[i], t ~ /^[0-9.]+$/ ? sprintf("%.3f s", t) : "")
    }
    limit = 2 * $2 / 1024 + 16 * 1024
    most = 0
    for (i = 6; i <= 14; i += 2) if ($i + 0 > most) most = $i + 0
    row("peak memory, " k, "<= 2 x source + 16 MB", mb(most), most <= limit,
        sprintf("source %.1f MB", mbytes))
    # The options that hold a cover: 64 MB or four times the source.
    limit = 4 * $2 / 1024; if (limit < 65536) limit = 65536
    row("peak memory, --cover, " k, "<= max(64 MB, 4 x source)", mb($16),
        $16 <= limit, "")
    row("peak memory, --decompose, " k, "<= max(64 MB, 4 x source)", mb($18),
        $18 <= limit, "")
  }
  BEGIN {
    print "| measure | target | measured | result | absolute |"
    print "|---|---|---|---|---|"
  }' "$rows"
} | tee docs/bench-throughput.md

# Megabytes of source a second: cat, the floor, the plain run.
awk -F, '{ m = $2 / 1048576; printf "%s %.1f %.1f %.1f\n", $1, m / $3, m / $5, ($7 + 0 > 0 ? m / $7 : 0) }' \
  "$rows" >"$BUILD/throughput.dat"
gnuplot <<PLOT
set terminal svg size 900,420 dynamic font "sans,11"
set output "docs/bench-throughput.svg"
set title "Throughput on large sources (MB/s, log scale; make bench)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set logscale y
set yrange [0.1:*]
set ylabel "MB of source per second"
set grid ytics
set key top right
plot "$BUILD/throughput.dat" using 2:xtic(1) title "cat source > dest", \
     "" using 3 title "floor: reading, numbering, echo", \
     "" using 4 title "plain run"
PLOT
echo "Wrote docs/bench-throughput.md and docs/bench-throughput.svg in ${SECONDS} s"
