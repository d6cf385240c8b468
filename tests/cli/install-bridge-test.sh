#!/usr/bin/env bash
# `transtarvos install-bridge` on scratch Wine prefixes (only the files Wine keeps there
# that it reads: system.reg, dosdevices/c:): the bridge that fits the prefix's architecture
# lands in Velmora's folder, given as a Unix or a Windows path, with the path of the native
# program beside it; earlier copies whatever their case are replaced, not doubled; and what
# cannot be done is said, in Spanish as every message of the program.
#   install-bridge-test.sh TRANSTARVOS BRIDGE_BUILD_DIR NATIVE_PROGRAM
set -euo pipefail
transtarvos=$1
bridges=$2
native=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# make_prefix NAME ARCH: a prefix with C:\Velmora; ARCH win32, win64 or "" (unmarked).
make_prefix() {
  local prefix=$work/$1
  mkdir -p "$prefix/drive_c/Velmora" "$prefix/dosdevices"
  ln -s ../drive_c "$prefix/dosdevices/c:"
  { printf 'WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n'
    [ -z "$2" ] || printf '#arch=%s\n' "$2"
    printf '\n[Software] 1700000000\n'; } > "$prefix/system.reg"
  echo "$prefix"
}

# installs PREFIX FOLDER BITS [WINEPREFIX]: install-bridge, run with that WINEPREFIX (none
# when not given), puts the BITS bridge and the program's path into the prefix's C:\Velmora.
installs() {
  local prefix=$1 folder=$2 bits=$3 output
  output=$(WINEPREFIX=${4:-} "$transtarvos" install-bridge "$folder") ||
    fail "install-bridge $folder failed"
  grep -q "Instalado el puente de $bits bits" <<< "$output" || fail "install-bridge $folder said: $output"
  local velmora=$prefix/drive_c/Velmora
  [ "$(find "$velmora" -maxdepth 1 -iname transtarvosordalis.exe | wc -l)" = 1 ] ||
    fail "not one bridge in $velmora: $(ls "$velmora")"
  [ "$(find "$velmora" -maxdepth 1 -iname transtarvosordalis.path | wc -l)" = 1 ] ||
    fail "not one path file in $velmora: $(ls "$velmora")"
  cmp -s "$(find "$velmora" -maxdepth 1 -iname transtarvosordalis.exe)" \
    "$bridges/win$bits/TransTarvosOrdalis.exe" || fail "$folder holds no copy of the $bits-bit bridge"
  [ "$(cat "$(find "$velmora" -maxdepth 1 -iname transtarvosordalis.path)")" = "$native" ] ||
    fail "the path file does not name $native"
  echo "   $folder: the $bits-bit bridge"
}

# refuses STATUS TEXT ARGS...: install-bridge ends with STATUS and says TEXT on stderr.
refuses() {
  local status=$1 text=$2 code=0
  shift 2
  "$transtarvos" "$@" > /dev/null 2> "$work/err" || code=$?
  [ "$code" = "$status" ] || fail "$* ended with $code, expected $status"
  grep -qF -- "$text" "$work/err" || fail "$* said: $(cat "$work/err")"
  echo "   $*: $status, \"$text\""
}

echo "1. the bridge that fits the prefix"
p64=$(make_prefix p64 win64)
p32=$(make_prefix p32 win32)
old=$(make_prefix old "")
installs "$p64" "$p64/drive_c/Velmora" 64
installs "$p64" "$p64/dosdevices/c:/Velmora" 64
installs "$p32" 'C:\velmora' 32 "$p32"
installs "$p32" 'c:/VELMORA/' 32 "$p32"
installs "$old" "$old/drive_c/Velmora" 32

echo "2. earlier copies are replaced whatever their case"
rm "$p64/drive_c/Velmora/"*
printf 'old' > "$p64/drive_c/Velmora/transtarvosordalis.EXE"
printf '/old/program\n' > "$p64/drive_c/Velmora/TRANSTARVOSORDALIS.PATH"
installs "$p64" 'C:\Velmora' 64 "$p64"
[ -f "$p64/drive_c/Velmora/transtarvosordalis.EXE" ] || fail "the earlier copy's name changed"

echo "3. what cannot be done"
mkdir -p "$work/elsewhere"
refuses 1 "no está dentro de un prefijo de Wine" install-bridge "$work/elsewhere"
refuses 1 "No existe la carpeta $p64/drive_c/Ausente" install-bridge "$p64/drive_c/Ausente"
WINEPREFIX=$p64 refuses 1 "(falta ${p64}/dosdevices/c:/Ausente)" install-bridge 'C:\Ausente\Velmora'
WINEPREFIX=$p64 refuses 1 "no tiene la unidad D:" install-bridge 'D:\Velmora'
WINEPREFIX=$work/elsewhere refuses 1 "No hay ningún prefijo de Wine en $work/elsewhere" install-bridge 'C:\Velmora'
rm "$p64/system.reg"
refuses 1 "El prefijo de Wine $p64 no tiene system.reg" install-bridge "$p64/drive_c/Velmora"
refuses 64 "falta la carpeta de Velmora" install-bridge
refuses 64 "--exchange no sirve para install-bridge" install-bridge --exchange x "$p64"
echo "All install-bridge checks passed."
