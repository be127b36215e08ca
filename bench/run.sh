#!/usr/bin/env bash
# Measures fdkeeper on the seven generated kinds of input at growing sizes,
# beside the floor (the same file with a one-name decomposition, so that only
# reading, parsing and echoing remain) and the literal reference, and writes
# docs/bench.csv, docs/bench.svg and docs/bench-targets.md.
# Run from the repository root: `make bench`. SEED picks the inputs.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${RUNS:-15}
LITERAL_LIMIT=60   # seconds; larger sizes are not tried once one is slow
TARGET_LIMIT=300   # the two sizes the speed-up target is measured on

. bench/common.sh

literal=$BUILD/bench/fdkeeper_literal
csv=docs/bench.csv
echo "kind,n,lines,verdict,tool_s,tool_kb,floor_s,floor_kb,literal_s,literal_kb" >"$csv"

declare -A sizes=(
  [local]="100 200 400 800 1000 2000 5000 10000 20000"
  [chain]="25 50 100 200 500 1000 2000 5000 10000"
  [wide]="250 500 1000 2000 5000 10000 20000"
  [mined]="250 500 1000 2000 5000 10000 20000"
  [stair]="32 64 128 256 512 1024 2048"
  [stair1]="32 64 128 256 512 1024 2048"
  [memo]="3072 6144 16384 32768 65536"
)
# The literal reference takes 25 s on stair 128 and minutes on any memo input;
# it checks the reports of these kinds up to these sizes only.
declare -A literal_cap=([stair]=64 [stair1]=64 [memo]=0)

for kind in local chain wide mined stair stair1 memo; do
  literal_last=0
  for n in ${sizes[$kind]}; do
    source=$inputs/$kind-$n.txt
    floor=$inputs/$kind-$n.floor.txt
    "$BUILD/bench/generate" "$kind" "$n" "$SEED" >"$source"
    # Same dependency section; the decomposition is the one name c0.
    { echo c0; echo; sed '1,/^$/d' "$source"; } >"$floor"

    # The run and its floor in turn, round after round.
    mapfile -t m < <("$measure" "$RUNS" 60 \
      /dev/null -- "$tool" "$source" "$BUILD/report.txt" :: \
      /dev/null -- "$tool" "$floor" "$BUILD/floor.txt" || echo stop)
    if ((${#m[@]} != 2)); then
      echo "bench: a run failed on $source" >&2
      exit 1
    fi
    tool_m=${m[0]} floor_m=${m[1]}
    verdict=$(tail -n 1 "$BUILD/report.txt" | iconv -f ISO-8859-2 -t UTF-8)

    literal_m="skipped,"
    target=no
    [[ $kind-$n == local-800 || $kind-$n == chain-100 ]] && target=yes
    cap=${literal_cap[$kind]:-$n}
    if [[ $target == yes ]] ||
      { ((n <= cap)) && awk -v t="$literal_last" 'BEGIN { exit !(t < 30) }'; }; then
      limit=$LITERAL_LIMIT
      [[ $target == yes ]] && limit=$TARGET_LIMIT
      literal_m=$("$measure" 3 "$limit" /dev/null -- "$literal" "$source" "$BUILD/literal.txt")
      if [[ ${literal_m%%,*} == timeout ]]; then
        literal_last=$limit
      else
        literal_last=${literal_m%%,*}
        cmp -s "$BUILD/report.txt" "$BUILD/literal.txt" ||
          { echo "literal and engine reports differ on $source" >&2; exit 1; }
      fi
    fi
    lines=$(wc -l <"$source")
    echo "$kind,$n,$lines,$verdict,$tool_m,$floor_m,$literal_m" | tee -a "$csv"
  done
done

# The typical five-line file against cat copying it, alternating rounds so
# that both meet the same load from other processes.
small_csv=$BUILD/small.csv
: >"$small_csv"
for round in 1 2 3 4 5; do
  c=$("$measure" 61 5 "$BUILD/cat.txt" -- cat examples/typical.txt)
  t=$("$measure" 61 5 /dev/null -- "$tool" examples/typical.txt "$BUILD/report.txt")
  echo "${c%%,*},${t%%,*},${c##*,},${t##*,}" >>"$small_csv"
done

awk -F, -v small="$small_csv" '
  function ratio(a, b) { return (a == "" || b == "" || b == 0) ? "n/a" : sprintf("%.1f", a / b) }
  function sort(a, n,   i, j, t) {
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  }
  function mb(kb) { return sprintf("%.1f", kb / 1024) }
  function row(measure, target, value, pass, absolute) {
    printf "| %s | %s | %s | %s | %s |\n", measure, target, value, pass ? "pass" : "FAIL", absolute
  }
  NR > 1 {
    key = $1 "-" $2
    tool[key] = $5; floor[key] = $7; lit[key] = $9; toolkb[key] = $6; floorkb[key] = $8
    for (i = 6; i <= 8; i += 2) if ($i + 0 > peak) peak = $i + 0
  }
  END {
    while ((getline line < small) > 0) {
      split(line, f, ","); cats[++rounds] = f[1]; tools[rounds] = f[2]
      if (f[3] + 0 > peak) peak = f[3] + 0
      if (f[4] + 0 > peak) peak = f[4] + 0
    }
    # The median of the round medians.
    sort(cats, rounds); sort(tools, rounds)
    cat = cats[int((rounds + 1) / 2)]; small_tool = tools[int((rounds + 1) / 2)]
    print "| measure | target | measured | result | absolute |"
    print "|---|---|---|---|---|"
    split("local-10000 chain-2000 wide-2000 mined-10000 stair-1024 stair-2048 stair1-2048", ks, " ")
    for (i = 1; i <= 7; i++) {
      k = ks[i]; r = tool[k] / floor[k]
      row("fdkeeper / floor, " k, "<= 3", ratio(tool[k], floor[k]), r <= 3,
          sprintf("%.1f ms / %.1f ms", tool[k] * 1000, floor[k] * 1000))
    }
    split("local-800 chain-100", ls, " ")
    for (i = 1; i <= 2; i++) {
      k = ls[i]
      if (lit[k] == "timeout" || lit[k] == "skipped" || lit[k] == "") {
        row("literal / fdkeeper, " k, ">= 1000", "literal did not finish", 0, "")
      } else {
        r = lit[k] / tool[k]
        row("literal / fdkeeper, " k, ">= 1000", sprintf("%.0f", r), r >= 1000,
            sprintf("%.2f s / %.1f ms", lit[k], tool[k] * 1000))
      }
    }
    r = small_tool / cat
    row("fdkeeper / cat, typical five-line file", "<= 2", sprintf("%.2f", r), r <= 2,
        sprintf("%.2f ms / %.2f ms", small_tool * 1000, cat * 1000))
    r = tool["local-10000"] / tool["local-1000"]
    row("local 10000 / local 1000", "<= 15", sprintf("%.1f", r), r <= 15,
        sprintf("%.1f ms / %.1f ms", tool["local-10000"] * 1000, tool["local-1000"] * 1000))
    r = tool["stair-2048"] / tool["stair-1024"]
    row("stair 2048 / stair 1024", "<= 4", sprintf("%.1f", r), r <= 4,
        sprintf("%.1f ms / %.1f ms", tool["stair-2048"] * 1000, tool["stair-1024"] * 1000))
    kb = toolkb["memo-65536"]
    row("peak memory, memo-65536", "<= 64 MB", mb(kb) " MB", kb <= 64 * 1024,
        sprintf("floor %s MB", mb(floorkb["memo-65536"])))
    row("peak memory, every run", "<= 64 MB", mb(peak) " MB", peak <= 64 * 1024, "")
  }' "$csv" | tee docs/bench-targets.md

gnuplot <<'PLOT'
set datafile separator ","
set terminal svg size 1200,1080 dynamic font "sans,11"
set output "docs/bench.svg"
set multiplot layout 3,3 title "fdkeeper: median whole-process time against N (make bench)"
set logscale xy
set xlabel "N (dependencies or links)"
set ylabel "seconds"
set key top right
set yrange [0.001:1000]
set grid
do for [kind in "local chain wide mined stair stair1 memo"] {
  set title kind
  plot "docs/bench.csv" using ($2):(strcol(1) eq kind ? $5 : NaN) with linespoints title "fdkeeper", \
       "" using ($2):(strcol(1) eq kind ? $7 : NaN) with linespoints title "floor: reading and echo", \
       "" using ($2):(strcol(1) eq kind && strcol(9) ne "timeout" && strcol(9) ne "skipped" ? $9 : NaN) with linespoints title "literal reference"
}
unset multiplot
PLOT
echo "Wrote $csv, docs/bench.svg and docs/bench-targets.md in ${SECONDS} s"
