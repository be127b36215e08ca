#!/usr/bin/env bash
# Checks tools/need against stand-ins for dpkg-query, id, apt-get and sudo:
# which packages it finds missing, how it installs them as root, through sudo
# or not at all, and the command it leaves when it cannot.
# Usage: need_check.sh NEED (the path of tools/need).
set -euo pipefail
need=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tools"
cp "$need" "$work/tools/need"
# The last line has no line feed, and a comment stands after a list.
printf '%s\n' '# packages per target' 'demo: g++ cmake  # the tool' \
  'build: g++ cmake libgtest-dev' >"$work/tools/packages.txt"
printf 'other: groff-base' >>"$work/tools/packages.txt"

stub() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

failures=0
# check NAME UID SUDO INSTALLED APT_STATUS TARGETS STATUS CALLS OUTPUT:
# SUDO is none, ok or refused; INSTALLED the packages present; CALLS the
# commands run, one a line; OUTPUT a text the output must hold, or - for no
# output at all.
check() {
  local name=$1 uid=$2 sudo=$3 installed=$4 apt_status=$5 targets=$6
  local want_status=$7 want_calls=$8 want_output=$9 status output calls
  rm -rf "${work:?}/bin" "$work/calls"
  mkdir "$work/bin"
  touch "$work/calls"
  ln -s "$(command -v sh)" "$work/bin/sh"
  ln -s "$(command -v env)" "$work/bin/env"
  stub id "echo $uid"
  stub dpkg-query "for p in $installed; do
  for last; do :; done
  [ \"\$p\" = \"\$last\" ] && printf installed && exit 0
done
exit 1"
  stub apt-get "echo \"apt-get \$*\" >>'$work/calls'; exit $apt_status"
  case $sudo in
    ok) stub sudo "echo sudo >>'$work/calls'; exec \"\$@\"" ;;
    refused) stub sudo "echo sudo >>'$work/calls'; exit 1" ;;
  esac
  status=0
  # shellcheck disable=SC2086
  output=$(PATH=$work/bin "$work/tools/need" $targets 2>&1) || status=$?
  calls=$(cat "$work/calls")
  if [[ $status != "$want_status" || $calls != "$want_calls" ||
    ($want_output == - && $output != "") ||
    ($want_output != - && $output != *"$want_output"*) ]]; then
    echo "need_check: $name: status $status, want $want_status"
    echo "  calls: ${calls//$'\n'/; }"
    echo "  want:  ${want_calls//$'\n'/; }"
    echo "  output: $output"
    echo "  want it to hold: $want_output"
    failures=$((failures + 1))
  fi
}

install="apt-get install -y --no-install-recommends"
check "nothing missing" 1000 none "g++ cmake libgtest-dev" 0 build 0 "" -
check "as root, apt-get installs what is missing" 0 none "g++" 0 build 0 \
  "apt-get update
$install cmake libgtest-dev" \
  "missing for build: cmake libgtest-dev
tools/need: installing them through apt-get"
check "two targets: each package once" 0 none "" 0 "demo build other" 0 \
  "apt-get update
$install g++ cmake libgtest-dev groff-base" ""
check "otherwise sudo installs" 1000 ok "cmake" 0 demo 0 "sudo
apt-get update
$install g++" "missing for demo: g++
tools/need: installing them through sudo apt-get"
check "no sudo: the command to run" 1000 none "" 0 demo 1 "" \
  "    su -c 'apt-get update && $install g++ cmake'"
check "sudo refused: the command to run" 1000 refused "" 0 demo 1 "sudo" \
  "    su -c 'apt-get update && $install g++ cmake'"
check "apt-get fails as root" 0 none "" 100 demo 1 "apt-get update" \
  "    apt-get update && $install g++ cmake"
check "a target without a line" 0 none "" 0 "demo nosuch" 2 "" \
  "has no line for 'nosuch'"

if ((failures > 0)); then
  echo "need_check: $failures failed"
  exit 1
fi
echo "need_check: tools/need installs what is missing, the right way"
