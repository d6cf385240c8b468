#!/usr/bin/env bash
# The Windows installer under 64-bit Wine, in a fresh prefix of its own:
#   - with Velmora installed (its uninstall entry naming its folder), the silent
#     installation puts our files, a Start-menu shortcut and our uninstall entry beside
#     Velmora's files, which stay byte for byte; the installed transtarvos.exe runs an
#     intake; a Velmora folder holding a file with one of our names is refused untouched;
#     the uninstaller removes what was installed, and nothing of Velmora's; without the
#     entry, Velmora is found in C:\Velmora by its files;
#   - without Velmora, the installation goes to Program Files\TransTarvosOrdalis, and the
#     uninstaller removes that folder;
#   - /D=FOLDER installs into that folder;
#   - the zip holds the programs of both builds, the licence and the read-me.
#   tests/windows/installer-test.sh WINDOWS_BUILD_DIR     (tools/build-windows' folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tto-installer.XXXXXX")
export WINEPREFIX=$scratch/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
finish() {
  wineserver -k 2> /dev/null || true
  wineserver -w 2> /dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

(cd "$scratch" && "$root/tools/package-windows" "$build" > package.log) || {
  echo "tools/package-windows failed" >&2
  exit 1
}
version=$(sed -n 's/^project(TransTarvosOrdalis VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
setup=$scratch/TransTarvosOrdalis-$version-setup.exe
zip=$scratch/TransTarvosOrdalis-$version.zip
if [ ! -f "$setup" ] || [ ! -f "$zip" ]; then
  echo "tools/package-windows made no $setup and $zip" >&2
  exit 1
fi

# The zip's names.
expected_names=$'LEEME.txt\nLICENSE.txt\nTransTarvosOrdalis.exe\nguia-de-uso.html\ntranstarvos.exe\nwin32/TransTarvosOrdalis.exe\nwin32/transtarvos.exe'
names=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
if [ "$names" = "$expected_names" ]; then pass "the zip's files"; else fail "the zip holds: $names"; fi
if python3 - "$zip" "$build" << 'PYTHON'; then pass "the zip's programs are the builds'"; else fail "the zip's programs differ from the builds'"; fi
import sys, zipfile
from pathlib import Path
archive, build = zipfile.ZipFile(sys.argv[1]), Path(sys.argv[2])
pairs = {"TransTarvosOrdalis.exe": "win64/winapp/TransTarvosOrdalis.exe",
         "transtarvos.exe": "win64/cli/transtarvos.exe",
         "win32/TransTarvosOrdalis.exe": "win32/winapp/TransTarvosOrdalis.exe",
         "win32/transtarvos.exe": "win32/cli/transtarvos.exe"}
licence = archive.read("LICENSE.txt").decode("utf-8-sig")
sys.exit(not (all(archive.read(a) == (build / b).read_bytes() for a, b in pairs.items())
              and "Copyright (c) 2026 TransTarvosOrdalis maintainers" in licence
              and "Daniel Veillard" in licence))
PYTHON

# The prefix, and Wine's server and services started with their streams closed: started
# by a later command, they would hold its output open for ever.
wine wineboot -i > "$scratch/wineboot.log" 2>&1
wineserver -w
wineserver -p < /dev/null > /dev/null 2>&1
wine cmd /c exit < /dev/null > /dev/null 2>&1

drive_c=$WINEPREFIX/drive_c
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/TransTarvosOrdalis.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
ours=(TransTarvosOrdalis.exe transtarvos.exe LICENSE.txt LEEME.txt guia-de-uso.html uninstall.exe)
velmora_files=(Velmora.ini SUNEL.chm Velmora.exe)

# reg_value KEY NAME: the value's data, empty when there is none.
reg_value() {
  wine reg query "$1" /v "$2" 2> /dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
has_key() { wine reg query "$1" > /dev/null 2>&1; }

# expect_installed FOLDER (Linux path) WINDOWS_FOLDER
expect_installed() {
  local folder=$1 windows_folder=$2 file missing=()
  for file in "${ours[@]}"; do
    [ -f "$folder/$file" ] || missing+=("$file")
  done
  if ((${#missing[@]} == 0)); then pass "installed in $windows_folder"; else
    fail "missing in $windows_folder: ${missing[*]}"; fi
  if [ -f "$shortcut" ]; then pass "the Start-menu shortcut"; else fail "no Start-menu shortcut"; fi
  local location
  location=$(reg_value "$uninstall_key\\TransTarvosOrdalis" InstallLocation)
  if [ "$location" = "$windows_folder" ]; then pass "the uninstall entry"; else
    fail "the uninstall entry's InstallLocation is '$location', not '$windows_folder'"; fi
  local name value
  for name in DisplayName DisplayVersion Publisher UninstallString QuietUninstallString \
    DisplayIcon EstimatedSize NoModify NoRepair; do
    value=$(reg_value "$uninstall_key\\TransTarvosOrdalis" "$name")
    [ -n "$value" ] || fail "the uninstall entry has no $name"
  done
  value=$(reg_value "$uninstall_key\\TransTarvosOrdalis" DisplayVersion)
  [ "$value" = "$version" ] || fail "DisplayVersion is '$value', not $version"
}

# uninstall WINDOWS_FOLDER: the uninstaller, silent. It copies itself away and returns at
# once: the test waits for its entry to go.
uninstall() {
  wine "$1\\uninstall.exe" /S < /dev/null > /dev/null 2>&1 || fail "the uninstaller failed"
  local tries=0
  while has_key "$uninstall_key\\TransTarvosOrdalis" && ((tries < 60)); do
    sleep 0.5
    tries=$((tries + 1))
  done
  sleep 1 # the folder goes just after the entry
}
# gone PATH: whether PATH is gone, or goes within 10 seconds.
gone() {
  local tries=0
  while [ -e "$1" ] && ((tries < 20)); do
    sleep 0.5
    tries=$((tries + 1))
  done
  [ ! -e "$1" ]
}

# expect_removed FOLDER WINDOWS_FOLDER
expect_removed() {
  local folder=$1 file left=()
  for file in "${ours[@]}"; do
    [ ! -e "$folder/$file" ] || left+=("$file")
  done
  if ((${#left[@]} == 0)); then pass "nothing of ours left in $2"; else fail "left in $2: ${left[*]}"; fi
  if [ ! -e "$shortcut" ]; then pass "the shortcut removed"; else fail "the shortcut is left"; fi
  if ! has_key "$uninstall_key\\TransTarvosOrdalis"; then pass "the uninstall entry removed"; else
    fail "the uninstall entry is left"; fi
}

# A Velmora, installed with its uninstall entry, in a folder found only through the entry.
# Its files hold bytes of their own.
velmora_windows='C:\Programas\Velmora 4'
velmora="$drive_c/Programas/Velmora 4"
mkdir -p "$velmora" "$scratch/velmora-original"
printf '[Opciones]\r\nTransformado=1\r\n' > "$velmora/Velmora.ini"
head -c 4096 /dev/urandom > "$velmora/SUNEL.chm"
head -c 8192 /dev/urandom > "$velmora/Velmora.exe"
cp -p "$velmora"/* "$scratch/velmora-original/"
wine reg add "$uninstall_key\\Velmora" /v DisplayName /d "Velmora 4.0" /f > /dev/null 2>&1
wine reg add "$uninstall_key\\Velmora" /v InstallLocation /d "$velmora_windows" /f > /dev/null 2>&1
expect_velmora_intact() {
  local file changed=()
  for file in "${velmora_files[@]}"; do
    cmp -s "$velmora/$file" "$scratch/velmora-original/$file" || changed+=("$file")
  done
  if ((${#changed[@]} == 0)); then pass "Velmora's files as they were ($1)"; else
    fail "Velmora's files changed or gone ($1): ${changed[*]}"; fi
}

echo "-- with Velmora"
if wine "$setup" /S < /dev/null > "$scratch/setup.log" 2>&1; then pass "the installation"; else
  fail "the installation failed"; fi
expect_installed "$velmora" "$velmora_windows"
expect_velmora_intact "installed"
version_text=$(wine "$velmora_windows\\transtarvos.exe" --version < /dev/null 2> /dev/null | tr -d '\r')
if [[ $version_text == *"$version"* ]]; then pass "transtarvos.exe --version"; else
  fail "transtarvos.exe --version printed '$version_text'"; fi
mkdir "$scratch/ztemp"
if wine "$velmora_windows\\transtarvos.exe" intake --quiet --exchange "Z:$scratch/ztemp" \
  "Z:$root/examples/centro.xml" < /dev/null > "$scratch/intake.log" 2>&1 &&
  [ -n "$(find "$scratch/ztemp" -iname '*.dbf')" ]; then
  pass "an intake with the installed transtarvos.exe"
else
  fail "the intake with the installed transtarvos.exe: $(tr -d '\r' < "$scratch/intake.log")"
fi
# Installing again replaces our files where they are.
wine "$setup" /S < /dev/null > /dev/null 2>&1 || fail "the second installation failed"
expect_installed "$velmora" "$velmora_windows"
uninstall "$velmora_windows"
expect_removed "$velmora" "$velmora_windows"
expect_velmora_intact "uninstalled"
if [ ! -d "$velmora" ]; then
  fail "Velmora's folder went"
  exit 1
fi

# A file of Velmora's with one of our names: the folder is refused, nothing touched.
printf 'Velmora\r\n' > "$velmora/LEEME.txt"
cp -p "$velmora/LEEME.txt" "$scratch/velmora-original/"
velmora_files+=(LEEME.txt)
if wine "$setup" /S < /dev/null > /dev/null 2>&1; then
  fail "installed over Velmora's LEEME.txt"
else
  pass "a folder with another program's LEEME.txt refused"
fi
[ ! -e "$velmora/TransTarvosOrdalis.exe" ] || fail "installed beside Velmora's LEEME.txt"
expect_velmora_intact "refused"
rm "$velmora/LEEME.txt"
velmora_files=(Velmora.ini SUNEL.chm Velmora.exe)

echo "-- without Velmora"
wine reg delete "$uninstall_key\\Velmora" /f > /dev/null 2>&1
mv "$velmora" "$drive_c/VelmoraAparte"
program_files="$drive_c/Program Files/TransTarvosOrdalis"
wine "$setup" /S < /dev/null > /dev/null 2>&1 || fail "the installation without Velmora failed"
expect_installed "$program_files" 'C:\Program Files\TransTarvosOrdalis'
uninstall 'C:\Program Files\TransTarvosOrdalis'
expect_removed "$program_files" 'C:\Program Files\TransTarvosOrdalis'
if gone "$program_files"; then pass "its folder removed"; else fail "its folder is left"; fi

echo "-- Velmora without its entry, in C:\\Velmora"
mkdir "$drive_c/Velmora"
head -c 8192 /dev/urandom > "$drive_c/Velmora/Velmora.exe"
cp -p "$drive_c/Velmora/Velmora.exe" "$scratch/Velmora.exe"
wine "$setup" /S < /dev/null > /dev/null 2>&1 || fail "the installation into C:\\Velmora failed"
expect_installed "$drive_c/Velmora" 'C:\Velmora'
uninstall 'C:\Velmora'
expect_removed "$drive_c/Velmora" 'C:\Velmora'
if cmp -s "$drive_c/Velmora/Velmora.exe" "$scratch/Velmora.exe"; then
  pass "C:\\Velmora\\Velmora.exe as it was"
else
  fail "C:\\Velmora\\Velmora.exe changed or went"
fi

echo "-- /D=FOLDER"
# /D= takes the rest of the command line, spaces and all, unquoted: wine would quote an
# argument with spaces, cmd passes the line as it is.
cp "$setup" "$drive_c/setup.exe"
wine cmd /c 'C:\setup.exe /S /D=C:\Escuela\Conversor TTO' < /dev/null > /dev/null 2>&1 ||
  fail "the installation with /D failed"
expect_installed "$drive_c/Escuela/Conversor TTO" 'C:\Escuela\Conversor TTO'
[ ! -e "$program_files" ] || fail "/D installed into Program Files too"

if ((failures > 0)); then
  echo "$failures failures" >&2
  exit 1
fi
echo "all passed"
