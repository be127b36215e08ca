#!/usr/bin/env bash
# Checks an installed fdkeeper: usage: check_installed.sh ROOT PREFIX SOURCE.
# ROOT/PREFIX must hold exactly bin/fdkeeper and share/man/man1/fdkeeper.1; the
# tool there must write the right verdict bytes for two of SOURCE's examples,
# and the page must be SOURCE's manual page.
set -euo pipefail
root=$1 prefix=$2 source=$3

fail() {
  echo "check_installed: $*" >&2
  exit 1
}

tool=$root$prefix/bin/fdkeeper
page=$root$prefix/share/man/man1/fdkeeper.1
[[ -x $tool ]] || fail "no executable $tool"
[[ -f $page ]] || fail "no manual page $page"
cmp "$source/man/fdkeeper.1" "$page" || fail "$page differs from the source"

files=$(cd "$root" && find . -type f -o -type l | sort)
expected=".$prefix/bin/fdkeeper
.$prefix/share/man/man1/fdkeeper.1"
[[ $files == "$expected" ]] || fail "unexpected files: $files"

# The positive verdict in ISO 8859-2, then LF; "nem " in front when not preserving.
preserving=66fc6767f573e967f5727af50a
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for example in typical:$preserving street_city_zip:6e656d20$preserving; do
  name=${example%%:*} want=${example#*:}
  "$tool" "$source/examples/$name.txt" "$work/$name.report" ||
    fail "$tool failed on $name.txt"
  got=$(tail -n 1 "$work/$name.report" | od -An -tx1 | tr -d ' \n')
  [[ $got == "$want" ]] || fail "$name.txt: verdict bytes $got, want $want"
done
echo "check_installed: $tool and its manual page work"
