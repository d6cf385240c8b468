#!/usr/bin/env bash
# Hosted mode where Velmora really runs: under Wine. A stand-in for Velmora (VelmoraHost.exe,
# a Windows program with a top-level window and a child panel) starts the 64-bit bridge,
# which `transtarvos install-bridge` put into C:\Velmora of a fresh 64-bit Wine prefix,
# with the panel's handle, on a real X server (Xvfb) without a window manager.
#   1. exportar: the native window sits inside the host's X window at the panel's client
#      origin, screen readers see it, and an intake through it (clicks from outside, the
#      school file typed into the dialog, which is transient for the host) writes the
#      tables into the prefix's C:\ZTEMP and Transformado=1 into the folder's existing
#      VELMORA.INI; the bridge ends with the native program's status 0.
#   2. exportar: a click gives the window the keyboard back from the host; the dialog
#      cancelled: "No existe archivo", Transformado=-1.
#   3. the keyboard is the window's from the start: Alt+S with the pointer elsewhere
#      closes it, Transformado=0.
#   4. the host's window closes: the native program ends, and the bridge with it.
#   5. the native program is missing: the bridge says so in a message box and leaves
#      Transformado=0.
# The prefix is made once for all cases (it takes a while).
#   wine-bridge-test.sh PROGRAM TRANSTARVOS VELMORA_HOST_EXE BRIDGE_BUILD_DIR SCHOOL_FILE
set -euo pipefail

# shellcheck source=../app/xvfb-lib.sh
source "$(dirname "$0")/../app/xvfb-lib.sh"
run_inside_xvfb "$0" "$@"
run_inside_session_bus "$0" "$@"

program=$1
transtarvos=$2
host_exe=$3
bridge_build=$4
school_source=$5
setup_scratch "$program" "$host_exe"

export WINEPREFIX="$work/wine"
export WINEDEBUG=-all
# Wine's .NET and HTML engines are not needed, and asking for them would open dialogs.
export WINEDLLOVERRIDES="mscoree,mshtml="
velmora_host_title="Velmora"
finish() {
  wineserver -k 2>/dev/null || true
  cleanup
}
trap finish EXIT
start_accessibility_bus

echo "0. a fresh 64-bit Wine prefix, Velmora's folder, and install-bridge"
seconds=$SECONDS
wine wineboot -i > "$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "wineboot failed"; }
# The registry reaches the disk when the server ends; then one server stays for every case.
wineserver -w
wineserver -p
grep -qx '#arch=win64' "$WINEPREFIX/system.reg" || fail "the prefix is no 64-bit one"
drive_c="$WINEPREFIX/drive_c"
velmora="$drive_c/Velmora"
exchange="$drive_c/ZTEMP"
mkdir -p "$velmora" "$exchange"
# Velmora's own settings file, its name in capitals as an old installer may leave it.
printf '[Opciones]\r\nIdioma=es\r\n' > "$velmora/VELMORA.INI"
ini="$velmora/VELMORA.INI"
installed=$("$transtarvos" install-bridge 'c:\velmora') || fail "install-bridge failed"
grep -q "64 bits" <<< "$installed" || fail "install-bridge chose another bridge: $installed"
cmp -s "$velmora/TransTarvosOrdalis.exe" "$bridge_build/win64/TransTarvosOrdalis.exe" ||
  fail "C:\\Velmora holds no copy of the 64-bit bridge: $(ls "$velmora")"
echo "   prefix made in $((SECONDS - seconds)) s; $(head -n 1 <<< "$installed")"

school_name=$(basename "$school_source")
mkdir -p "$work/ordalis"
school="$work/ordalis/$school_name"
cp "$school_source" "$school"

# What the host says of its panel and its call (set through host_says).
panel_x="" panel_y="" called_ms=""

# host_says FIELDS...: reads the host's next line into the named variables. Its lines end
# in CR LF, as a Windows console program's do.
host_says() {
  local line
  read -r -t "$patience" line <&"${VELMORA[0]}" || return 1
  read -r "$@" <<< "${line%$'\r'}"
}

# start_velmora MODE: the stand-in starts the bridge with MODE and its panel's handle;
# sets panel_x, panel_y (the panel's client origin on the screen) and called_ms.
start_velmora() {
  coproc VELMORA { exec wine "$host_exe" 'C:\Velmora\TransTarvosOrdalis.exe' "$1"; }
  pids+=("$VELMORA_PID")
  local word
  host_says word _ panel_x panel_y || fail "the host did not start"
  [ "$word" = panel ] || fail "the host said '$word'"
  host_says word called_ms || fail "the host did not call the bridge"
  [ "$word" = calling ] || fail "the host said '$word'"
  wait_for "$patience" shown_window "$velmora_host_title" || fail "the host window did not show"
  host_id=$(shown_window "$velmora_host_title")
}

# bridge_ends STATUS: the host reports the bridge's end with STATUS, and ends.
bridge_ends() {
  local word status
  host_says word _ status || fail "the bridge did not end"
  [ "$word $status" = "bridge $1" ] || fail "the host said '$word $status', expected bridge $1"
  wait "$VELMORA_PID" 2>/dev/null || true
}

# flag_is VALUE: VELMORA.INI holds Transformado=VALUE, keeps Velmora's own setting, and is
# the folder's only settings file whatever the case.
flag_is() {
  grep -q $'^Transformado='"$1"$'\r$' "$ini" || fail "VELMORA.INI holds: $(cat -A "$ini")"
  grep -q $'^Idioma=es\r$' "$ini" || fail "VELMORA.INI lost Velmora's setting: $(cat -A "$ini")"
  [ "$(find "$velmora" -maxdepth 1 -iname velmora.ini | wc -l)" = 1 ] ||
    fail "more than one settings file: $(ls "$velmora")"
}

# has_keyboard WINDOW: the keyboard focus is on WINDOW or a window inside it (a panel
# that was clicked); xdotool tells the id in decimal.
has_keyboard() {
  local focus
  focus=$(printf '0x%x' "$(xdotool getwindowfocus -f 2> /dev/null)") || return 1
  [ "$focus" = "$(printf '0x%x' "$(($1))")" ] || xwininfo -id "$1" -tree | grep -q "^ *$focus "
}

native_window() {
  local id
  id=$(child_id "$host_id" "$caption") && viewable "$id" && echo "$id"
}

# wait_native: waits for the native window inside the host; sets window and shown_ms.
wait_native() {
  local i
  for ((i = 0; i < patience * 50; i++)); do
    if window=$(native_window); then
      shown_ms=$(date +%s%3N)
      return 0
    fi
    sleep 0.02
  done
  fail "the native window did not show inside the host's X window $host_id"
}

echo "1. exportar: placed in the host's panel, seen by screen readers, an intake completes"
start_velmora exportar
wait_native
echo "   host call to native window shown: $((shown_ms - called_ms)) ms"
[ "$(absolute "$window" X),$(absolute "$window" Y)" = "$panel_x,$panel_y" ] ||
  fail "the window is at $(absolute "$window" X),$(absolute "$window" Y) on the screen," \
    "the panel's client area at $panel_x,$panel_y"
echo "   inside the host's X window $host_id at the panel's client origin" \
  "($panel_x,$panel_y on the screen, $(child_line "$host_id" "$caption" | geometry_of) in it)"
wait_for "$patience" has_accessible "push button" "Exportar a Velmora" ||
  fail "screen readers find no button \"Exportar a Velmora\" in the hosted window"
wait_for "$patience" has_accessible label "Transformar datos desde Ordalis hacia Velmora " ||
  fail "screen readers find no panel title in the hosted window"
echo "   screen readers see the hosted window's button and title"
if [ -n "${TTO_WINE_SCREENSHOT:-}" ]; then
  # The guide's picture (tools/screenshot --wine): the host's window with ours inside, each
  # taken from its own window and laid on the screen's picture, then cut to the host.
  sleep 1
  xwd -root -silent | xwdtopnm 2> /dev/null > "$work/screen.pnm"
  for id in "$host_id" "$window"; do
    xwd -id "$id" -silent | xwdtopnm 2> /dev/null > "$work/window.pnm"
    pamcomp -xoff="$(absolute "$id" X)" -yoff="$(absolute "$id" Y)" "$work/window.pnm" \
      "$work/screen.pnm" > "$work/composed.pnm"
    mv "$work/composed.pnm" "$work/screen.pnm"
  done
  pamcut -left "$(absolute "$host_id" X)" -top "$(absolute "$host_id" Y)" \
    -width "$(xwininfo -id "$host_id" | awk '/^ +Width:/ {print $2}')" \
    -height "$(xwininfo -id "$host_id" | awk '/^ +Height:/ {print $2}')" "$work/screen.pnm" |
    pnmtopng > "$TTO_WINE_SCREENSHOT"
  echo "   saved $TTO_WINE_SCREENSHOT"
fi
# The message will carry the summary the command line gives for the same file, with the
# exchange folder as the bridge names it: C:\ZTEMP of the prefix.
mkdir -p "$work/cli-exchange"
"$transtarvos" intake --exchange "$work/cli-exchange" "$school" > "$work/cli-intake.txt" ||
  fail "the command line's intake failed"
click_button "$window" Draw3D2
wait_for "$patience" transient_for_host "$dialog_title" ||
  fail "the file dialog is not transient for the host's window"
pick_file "$school"
accept_message "$(at_a_glance "$work/cli-intake.txt" "$work/cli-exchange" \
  "$WINEPREFIX/dosdevices/c:/ZTEMP")"
bridge_ends 0
flag_is 1
for table in ASIGNOMT PROFT AULAT GRUPOST DIASHORAST COUNTSES ASIGT; do
  [ -f "$exchange/$table.DBF" ] || fail "no $table.DBF in C:\\ZTEMP: $(ls "$exchange")"
done
teachers=$("$transtarvos" dump --exchange "$exchange" PROFT | tail -n +2 | wc -l)
[ "$teachers" -gt 0 ] || fail "PROFT in C:\\ZTEMP is empty"
echo "   bridge ended with 0; VELMORA.INI: Transformado=1; C:\\ZTEMP holds the seven" \
  "tables ($teachers teachers)"

echo "2. exportar: the keyboard comes back with a click; the dialog cancelled"
start_velmora exportar
wait_native
wait_for "$patience" has_keyboard "$window" || fail "the native window has not the keyboard"
focus_window "$host_id"
click_at "$window" 300 60
wait_for "$patience" has_keyboard "$window" ||
  fail "a click did not give the keyboard back to the native window"
echo "   a click on the window took the keyboard back from the host"
click_button "$window" Draw3D2
cancel_dialog
accept_message "No existe archivo"
bridge_ends 0
flag_is -1
echo "   bridge ended with 0; VELMORA.INI: Transformado=-1"

echo "3. importar: the keyboard is the window's from the start"
start_velmora importar
wait_native
xdotool mousemove 1000 740
wait_for "$patience" has_keyboard "$window" ||
  fail "the keyboard is not the native window's but $(xdotool getwindowfocus -f 2>&1)"
# Wine, with no window manager, activates the host again just after: the keyboard stays.
sleep 2
has_keyboard "$window" || fail "the keyboard went to $(xdotool getwindowfocus -f 2>&1)"
xdotool key alt+s
bridge_ends 0
flag_is 0
echo "   Alt+S with the pointer outside closed it; VELMORA.INI: Transformado=0"

echo "4. the host's window closes under the native window"
start_velmora exportar
wait_native
echo close >&"${VELMORA[1]}"
bridge_ends 0
no_shown_window "$caption" || fail "the native window stays"
echo "   the native program ended, and the bridge with it"

echo "5. the native program is missing"
printf '%s\n' "$work/missing/TransTarvosOrdalis" > "$velmora/TransTarvosOrdalis.path"
sed -i 's/^Transformado=.*/Transformado=1\r/' "$ini"
start_velmora exportar
wait_for "$patience" shown_window "$app_title" || fail "the bridge shows no message box"
point_into "$(shown_window "$app_title")"
xdotool key Return
bridge_ends 1
flag_is 0
echo "   the bridge's message box was accepted; it ended with 1; VELMORA.INI: Transformado=0"
echo "All Wine bridge cases passed in $SECONDS s."
