#!/usr/bin/env bash
# Checks the Debian package that `make package` built in BUILD: its control
# fields, then its files, unpacked with `dpkg -x` into a scratch root, where
# the tool must give the right verdicts and the manual page must be in place.
# Usage: package_check.sh [BUILD] (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

fail() {
  echo "package_check: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
[[ -n $version ]] || fail "no project version in $build/CMakeCache.txt"
deb=$build/fdkeeper_${version}_${architecture}.deb
[[ -f $deb ]] || fail "no $deb; run make package"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == fdkeeper ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$architecture" ]] ||
  fail "Architecture: $(field Architecture)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
  fail "Maintainer is not 'Name <address>': $(field Maintainer)"
[[ $(field Description | head -n 1) == "decides whether a decomposition"* ]] ||
  fail "Description: $(field Description | head -n 1)"
(($(field Description | wc -l) > 1)) || fail "no extended description"
[[ -z $(field Homepage) ]] || fail "Homepage: $(field Homepage)"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
tests/check_installed.sh "$root" /usr .
# The tool is linked statically by default; a shared build must name the
# libraries it loads.
if readelf -d "$root/usr/bin/fdkeeper" | grep -q NEEDED; then
  [[ $(field Depends) == *libc6* ]] || fail "Depends: $(field Depends)"
fi
[[ $("$root/usr/bin/fdkeeper" --version) == "fdkeeper $version" ]] ||
  fail "--version: $("$root/usr/bin/fdkeeper" --version)"
echo "package_check: $deb is good"
