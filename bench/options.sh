#!/usr/bin/env bash
# Times the options that print a block (--explain, --lossless, --normal-forms,
# --repair, --closure, --cover, --project, --decompose) on
# every generated kind of input at its bench size, beside the plain run on the
# same file, and writes docs/bench-options.md with the targets table. Past
# 100,000 cells --lossless prints a shorter proof instead of the tableau, and
# the chase holds only the cells it equates, so the memo-filling input (21,846
# rows, 27,845 columns) and the copies (26,624 rows, 40,960 columns) are timed
# too.
# Run from the repository root: `make bench`. SEED picks the inputs.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${RUNS:-15}

. bench/common.sh

out=docs/bench-options.md
rows=$BUILD/options.csv
: >"$rows"

all="local-10000 chain-2000 wide-2000 mined-10000 stair-2048 stair1-2048 \
memo-65536 fan-2000 ladder-5000 ladderr-4000 ladderv-5000 ladderrv-4000 \
dense-5000 cycle-2048 copies-2048 page-10000 stairu-2048"
for sized in $all; do
  kind=${sized%-*}
  n=${sized#*-}
  source=$inputs/$sized.txt
  "$BUILD/bench/generate" "$kind" "$n" "$SEED" >"$source"
  # The closure of the first two names of the first component.
  names=$(head -n 1 "$source" | cut -d, -f1-2)
  # The plain run and the options in turn, round after round: a ratio
  # compares runs that met the same load.
  mapfile -t m < <("$measure" "$RUNS" 60 \
    /dev/null -- "$tool" "$source" "$BUILD/report.txt" :: \
    /dev/null -- "$tool" --explain "$source" "$BUILD/report.txt" :: \
    "$BUILD/lossless.txt" -- "$tool" --lossless "$source" "$BUILD/report.txt" :: \
    "$BUILD/repair.txt" -- "$tool" --repair "$source" "$BUILD/report.txt" :: \
    "$BUILD/forms.txt" -- "$tool" --normal-forms "$source" "$BUILD/report.txt" :: \
    /dev/null -- "$tool" "--closure=$names" "$source" "$BUILD/report.txt" :: \
    "$BUILD/cover.txt" -- "$tool" --cover "$source" "$BUILD/report.txt" :: \
    /dev/null -- "$tool" --project "$source" "$BUILD/report.txt" :: \
    /dev/null -- "$tool" --decompose "$source" "$BUILD/report.txt" ||
    echo stop)
  if ((${#m[@]} != 9)); then
    echo "bench: a run failed on $source" >&2
    exit 1
  fi
  plain=${m[0]} explain=${m[1]} lossless=${m[2]} repair=${m[3]} forms=${m[4]}
  closure=${m[5]} cover=${m[6]} project=${m[7]} decompose=${m[8]}
  bytes=$(stat -c %s "$source")
  verdict=$(head -n 1 "$BUILD/lossless.txt")
  added=$(tail -n 1 "$BUILD/repair.txt")
  lowest=$(tail -n 1 "$BUILD/forms.txt" | sed 's/,/;/g')
  size=$(grep -m 1 ', from ' "$BUILD/cover.txt" | sed 's/,/;/g')
  echo "$sized,$plain,$lossless,$verdict,$repair,$added,$explain,$bytes,$forms,$lowest,$closure,$cover,$size,$project,$decompose" | tee -a "$rows"
done

{
echo "Options against the plain run on the same generated file (median of $RUNS runs"
echo "each, seed $SEED; \`make bench\`, \`bench/options.sh\`). The verdict or the repair"
echo "of each input is in brackets."
echo
awk -F, -v all="$all" '
  function row(measure, target, value, pass, absolute) {
    printf "| %s | %s | %s | %s | %s |\n", measure, target, value, pass ? "pass" : "FAIL", absolute
  }
  # A run past the 60 s limit reads "timeout": it fails every target.
  function timed(v) { return v != "timeout" && v != "" }
  # Columns: kind, plain s, kb, lossless s, kb, verdict, repair s, kb, added,
  # explain s, kb, source bytes, normal forms s, kb, their last line,
  # closure s, kb, cover s, kb, its count line, project s, kb, decompose s,
  # kb.
  { plain[$1] = $2; lossless[$1] = $4; verdict[$1] = $6; repair[$1] = $7; added[$1] = $9
    explain[$1] = $10; bytes[$1] = $12; forms[$1] = $13; lowest[$1] = $15
    closure[$1] = $16; cover[$1] = $18; size[$1] = $20; project[$1] = $21
    decompose[$1] = $23
    split("3 5 8 11 14 17 19 22 24", kb, " ")
    for (i = 1; i <= 9; i++) {
      if ($kb[i] + 0 > peak) peak = $kb[i] + 0
      if ($kb[i] + 0 > top[$1]) top[$1] = $kb[i] + 0
    } }
  END {
    print "| measure | target | measured | result | absolute |"
    print "|---|---|---|---|---|"
    n = split(all, ks, " ")
    for (i = 1; i <= n; i++) {
      k = ks[i]; r = lossless[k] / plain[k]
      row("--lossless / plain, " k " (" verdict[k] ")", "<= 3", sprintf("%.1f", r), r <= 3 && timed(lossless[k]),
          sprintf("%.1f ms / %.1f ms", lossless[k] * 1000, plain[k] * 1000))
    }
    n = split(all, ks, " ")
    for (i = 1; i <= n; i++) {
      k = ks[i]; r = repair[k] / plain[k]
      row("--repair / plain, " k " (" added[k] ")", "<= 5", sprintf("%.1f", r), r <= 5 && timed(repair[k]),
          sprintf("%.1f ms / %.1f ms", repair[k] * 1000, plain[k] * 1000))
    }
    n = split(all, ks, " ")
    for (i = 1; i <= n; i++) {
      k = ks[i]; r = explain[k] / plain[k]
      row("--explain / plain, " k, "<= 3", sprintf("%.1f", r), r <= 3 && timed(explain[k]),
          sprintf("%.1f ms / %.1f ms", explain[k] * 1000, plain[k] * 1000))
    }
    for (i = 1; i <= n; i++) {
      k = ks[i]; r = forms[k] / plain[k]
      row("--normal-forms / plain, " k " (" lowest[k] ")", "<= 10", sprintf("%.1f", r), r <= 10 && timed(forms[k]),
          sprintf("%.1f ms / %.1f ms", forms[k] * 1000, plain[k] * 1000))
    }
    for (i = 1; i <= n; i++) {
      k = ks[i]; r = closure[k] / plain[k]
      row("--closure / plain, " k, "<= 2", sprintf("%.1f", r), r <= 2 && timed(closure[k]),
          sprintf("%.1f ms / %.1f ms", closure[k] * 1000, plain[k] * 1000))
    }
    for (i = 1; i <= n; i++) {
      k = ks[i]; r = cover[k] / plain[k]
      row("--cover / plain, " k " (" size[k] ")", "<= 10", sprintf("%.1f", r), r <= 10 && timed(cover[k]),
          sprintf("%.1f ms / %.1f ms", cover[k] * 1000, plain[k] * 1000))
    }
    for (i = 1; i <= n; i++) {
      k = ks[i]; r = project[k] / plain[k]
      row("--project / plain, " k, "<= 10", sprintf("%.1f", r), r <= 10 && timed(project[k]),
          sprintf("%.1f ms / %.1f ms", project[k] * 1000, plain[k] * 1000))
    }
    for (i = 1; i <= n; i++) {
      k = ks[i]; r = decompose[k] / plain[k]
      row("--decompose / plain, " k, "<= 10", sprintf("%.1f", r), r <= 10 && timed(decompose[k]),
          sprintf("%.1f ms / %.1f ms", decompose[k] * 1000, plain[k] * 1000))
    }
    # Within 64 MB or four times the source, whichever is larger.
    for (i = 1; i <= n; i++) {
      k = ks[i]; limit = 4 * bytes[k] / 1024; if (limit < 65536) limit = 65536
      row("peak memory, every option, " k, "<= " sprintf("%.0f", limit / 1024) " MB",
          sprintf("%.1f MB", top[k] / 1024), top[k] <= limit, "")
    }
    row("peak memory, every run", "none", sprintf("%.1f MB", peak / 1024), 1, "")
  }' "$rows"
} | tee "$out"
echo "Wrote $out in ${SECONDS} s"
