#!/usr/bin/env bash
# Both bridges, read without running them (our machines cannot run 32-bit programs): each
# is a Windows GUI program of its machine type that needs no DLL beyond Windows' own (no
# MinGW runtime DLL to ship) and finds Wine's entry points at run time rather than
# importing them (an import would stop it loading at all outside Wine, before it could
# say why).
#   bridge-imports-test.sh OBJDUMP32 OBJDUMP64 BRIDGE_BUILD_DIR
set -euo pipefail
objdump32=$1
objdump64=$2
dir=$3
allowed="KERNEL32.dll msvcrt.dll SHELL32.dll USER32.dll"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for bits in 32 64; do
  exe=$dir/win$bits/TransTarvosOrdalis.exe
  [ -f "$exe" ] || fail "no $exe"
  objdump=$objdump32
  [ "$bits" = 32 ] || objdump=$objdump64
  headers=$("$objdump" -p "$exe") || fail "objdump cannot read $exe"
  case $bits in
    32) format="pei-i386" magic="010b" ;;
    64) format="pei-x86-64" magic="020b" ;;
  esac
  grep -q "file format $format\$" <<< "$headers" || fail "$exe is not $format"
  grep -qE "^Magic[[:space:]]+$magic" <<< "$headers" || fail "$exe has not the magic $magic"
  grep -qE '^Subsystem[[:space:]]+0+2[[:space:]]+\(Windows GUI\)' <<< "$headers" ||
    fail "$exe is no Windows GUI program"
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$headers" | sort | tr '\n' ' ')
  for dll in $dlls; do
    grep -qw -- "$dll" <<< "$allowed" || fail "$exe needs $dll (only $allowed may be needed)"
  done
  for needed in KERNEL32.dll USER32.dll; do
    grep -qw -- "$needed" <<< "$dlls" || fail "$exe does not import $needed: $dlls"
  done
  if grep -qE 'wine_unix_spawnvp|wine_get_unix_file_name' <<< "$headers"; then
    fail "$exe imports a Wine entry point"
  fi
  grep -q '__wine_unix_spawnvp' "$exe" || fail "$exe does not look up __wine_unix_spawnvp"
  echo "win$bits: $format, Windows GUI, needs $dlls"
done
