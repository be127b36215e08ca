#!/usr/bin/env bash
# Runs `cmake --install` into a scratch root (DESTDIR), under the configured
# prefix and under another one, and checks what lands there.
# Usage: install_check.sh BUILD PREFIX SOURCE.
set -euo pipefail
build=$1 prefix=$2 source=$3
here=$(dirname "$0")

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" >/dev/null
"$here/check_installed.sh" "$root" "$prefix" "$source"

rm -rf "${root:?}"/*
DESTDIR=$root cmake --install "$build" --prefix /opt/fdkeeper >/dev/null
"$here/check_installed.sh" "$root" /opt/fdkeeper "$source"
