# shellcheck shell=bash
# Variables set here are read by the scripts that source this file.
# shellcheck disable=SC2034
# Helpers shared by the display tests, which drive the program on a real X server (Xvfb)
# from outside, as a person would: windows are found by name with xwininfo and xprop, the
# mouse and keyboard are worked with xdotool. Sourced, not run.
#
# A script starts with
#   source "$(dirname "$0")/xvfb-lib.sh"
#   run_inside_xvfb "$0" "$@"
#   setup_scratch PROGRAM HOST_WINDOW_PROGRAM
# There is no window manager on the server: top-level windows are direct children of the
# root window, and the keyboard goes to the window under the pointer, so every key is sent
# with the pointer over its window.

# run_inside_xvfb SCRIPT ARGS...: runs the script again inside a fresh Xvfb, unless it already
# runs there. The search for a free display starts at a random number: several display
# tests may start at the same moment, and two that pick the same number would share (or
# lose) a server. Between two programs of a test no client may be connected for a moment;
# the server must not reset then (-noreset), or it refuses the next program while it does.
# The screen is 1024x768 unless the script sets xvfb_screen (WIDTHxHEIGHTxDEPTH) first.
run_inside_xvfb() {
  if [ -z "${TTO_XVFB_INNER:-}" ]; then
    export TTO_XVFB_INNER=1
    exec xvfb-run -a -n $((100 + RANDOM % 800)) \
      -s "-screen 0 ${xvfb_screen:-1024x768x24} -nolisten tcp -noreset" "$@"
  fi
}

# run_inside_session_bus SCRIPT ARGS...: runs the script again with a session bus of its
# own, for the accessibility bus, unless it already has one.
run_inside_session_bus() {
  if [ -z "${TTO_DBUS_INNER:-}" ]; then
    export TTO_DBUS_INNER=1
    exec dbus-run-session -- "$@"
  fi
}

# start_accessibility_bus: the accessibility bus (AT-SPI), through which the tests read
# what the program shows as a screen reader does; the program tells it what it shows.
start_accessibility_bus() {
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  /usr/libexec/at-spi-bus-launcher --launch-immediately > /dev/null 2>&1 &
  pids+=($!)
  wait_for "$patience" dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress || fail "the accessibility bus did not start"
}

# The text of the open message box, and the program's accessible objects, one per line
# (role, name and description separated by tabs), as a screen reader reads them. A line
# break reaches the accessibility bus as a line feed alone.
message_text() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/xvfb-message-text.py" "$app_title" \
    "$app_title" | tr -d '\r'
}
message_is() { [ "$(message_text)" = "$1" ]; }
message_starts() { [[ "$(message_text)" == "$1"* ]]; }
# at_a_glance OUTPUT FROM TO: the window's message after a completed run, made from the
# command line's output of the same run: from "Proceso finalizado" on (the return's reminder
# before it is a message of its own), the summary without the notes' examples, with the
# folder FROM of the command line's run as the window's TO.
at_a_glance() {
  sed -n '/^Proceso finalizado$/,$p' "$1" | grep -v '^    ' | sed "s|$2|$3|g"
}
accessible_tree() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/xvfb-accessible-tree.py" "$app_title" "$@"; }
# has_accessible ROLE NAME [DESCRIPTION]: the program shows an object of that role and name
# (and description).
has_accessible() {
  accessible_tree | awk -F '\t' -v role="$1" -v name="$2" -v description="${3-}" -v whole=$(($# > 2)) '
    { sub(/^ +/, "", $1) }
    $1 == role && $2 == name && (!whole || $3 == description) { found = 1 }
    END { exit !found }'
}

# The names of the program's windows.
caption="Exportar e importar datos entre Velmora y Ordalis"
app_title="TransTarvosOrdalis"
dialog_title="Archivo XML"
# Seconds to wait for a window or the end of the program: under the sanitizers every step
# of the program is several times slower.
patience=40
pids=()
host_id=""
host_pid=""
program_pid=""

# setup_scratch PROGRAM HOST_WINDOW_PROGRAM: the scratch folder $work, removed with every
# started process on exit. The program writes Velmora.ini beside its executable, so a copy
# of it runs from $work.
setup_scratch() {
  program=$1
  host_program=$2
  work=$(mktemp -d)
  trap cleanup EXIT
  cp "$program" "$work/TransTarvosOrdalis"
  ini="$work/Velmora.ini"
}

cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

# fail MESSAGE: reports the failure with what the screen held, and ends the script.
fail() {
  echo "FAIL: $*" >&2
  echo "--- windows on the screen:" >&2
  xwininfo -root -tree >&2 2>&1 || true
  if command -v xwd > /dev/null; then
    local shot
    shot="$PWD/$(basename "$0" .sh)-failure.xwd"
    xwd -root -silent -out "$shot" 2>/dev/null && echo "--- screenshot: $shot" >&2
  fi
  exit 1
}

# wait_for SECONDS COMMAND...: retries the command until it succeeds.
wait_for() {
  local tries=$(($1 * 10)) i
  shift
  for ((i = 0; i < tries; i++)); do
    if "$@" > /dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# child_line PARENT NAME: the xwininfo line of PARENT's direct child called NAME
# (PARENT "root" is the screen's root window).
child_line() {
  local which=(-id "$1")
  [ "$1" = root ] && which=(-root)
  xwininfo "${which[@]}" -children | grep -E "^ +0x[0-9a-f]+ \"$2\"" | head -n 1
}
child_id() { child_line "$1" "$2" | awk '{print $1}'; }
geometry_of() { grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -n 1; }
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
absolute() { xwininfo -id "$1" | awk -v k="Absolute upper-left $2:" 'index($0, k) {print $NF}'; }

# shown_window NAME: prints the id of a shown top-level window called NAME. Popups (a
# completer's list, a menu) bypass the window manager and are left out: they may carry the
# application's name too.
shown_window() {
  local id info
  for id in $(xwininfo -root -children | grep -E "^ +0x[0-9a-f]+ \"$1\"" | awk '{print $1}'); do
    info=$(xwininfo -id "$id") || continue
    if grep -q 'Map State: IsViewable' <<< "$info" &&
      grep -q 'Override Redirect State: no' <<< "$info"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
# no_shown_window NAME: succeeds while no top-level window called NAME is shown.
no_shown_window() { ! shown_window "$1"; }

# transient_for_host NAME: prints the id of a top-level window called NAME that is transient
# for the host. A new window gets its name before its WM_TRANSIENT_FOR, so callers retry.
transient_for_host() {
  local id
  for id in $(xwininfo -root -children | grep -E "^ +0x[0-9a-f]+ \"$1\"" | awk '{print $1}'); do
    if xprop -id "$id" WM_TRANSIENT_FOR | grep -qi "window id # $host_id\$"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# click_at WINDOW X Y: a left click at (X,Y) inside WINDOW.
click_at() {
  xdotool mousemove $(($(absolute "$1" X) + $2)) $(($(absolute "$1" Y) + $3)) click 1
}
# focus_window WINDOW: gives WINDOW the keyboard focus, as a window manager does with a
# window that opens, or with the main window when its dialog closes.
focus_window() { xdotool windowfocus --sync "$1"; }
# point_into WINDOW: moves the pointer into WINDOW, so that it gets the keyboard.
point_into() {
  xdotool mousemove $(($(absolute "$1" X) + 10)) $(($(absolute "$1" Y) + 10))
}

start_host() {
  coproc HOST { exec "$host_program"; }
  pids+=("$HOST_PID")
  read -r host_id <&"${HOST[0]}" || fail "the host window did not start"
  host_id="0x$host_id"
  host_pid=$HOST_PID
}

# start_program ARGS...: starts the copy of the program, without a settings file.
start_program() {
  rm -f "$ini"
  "$work/TransTarvosOrdalis" "$@" &
  program_pid=$!
  pids+=("$program_pid")
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# expect_end STATUS FLAG: the program ends by itself with STATUS and wrote FLAG.
expect_end() {
  wait_for "$patience" program_ended || fail "the program did not end"
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
  [ -f "$ini" ] || fail "no Velmora.ini written"
  grep -q $'^Transformado='"$2"$'\r$' "$ini" || fail "Velmora.ini holds: $(cat -A "$ini")"
}

# accept_message TEXT [KIND]: a message box (the application's title as its caption) shows
# TEXT, and a screen reader hears it as an alert of that KIND ("Información", "Aviso");
# Enter accepts it, and it goes away.
accept_message() {
  wait_for "$patience" shown_window "$app_title" || fail "no message box, expected \"$1\""
  no_shown_window "$dialog_title" || fail "the file dialog is up together with a message box"
  wait_for "$patience" message_is "$1" ||
    fail "the message box says \"$(message_text | cat -A)\", expected \"$1\""
  if [ $# -gt 1 ]; then
    has_accessible alert "$app_title" "$2" ||
      fail "the message box is no alert of the kind \"$2\": $(accessible_tree | grep alert)"
  fi
  point_into "$(shown_window "$app_title")"
  xdotool key Return
  wait_for "$patience" no_shown_window "$app_title" || fail "the message box stays after Enter"
  echo "   message \"${1%%$'\n'*}\" accepted"
}

# pick_file PATH: in the file dialog, types PATH into the name field, which has the focus,
# and presses Enter.
pick_file() {
  wait_for "$patience" shown_window "$dialog_title" || fail "no file dialog"
  local dialog
  dialog=$(shown_window "$dialog_title")
  point_into "$dialog"
  xdotool type --delay 20 "$1"
  xdotool key Return
  wait_for "$patience" no_shown_window "$dialog_title" || fail "the file dialog stays after Enter"
  echo "   picked $1"
}

# cancel_dialog: Escape in the file dialog.
cancel_dialog() {
  wait_for "$patience" shown_window "$dialog_title" || fail "no file dialog"
  point_into "$(shown_window "$dialog_title")"
  xdotool key Escape
  wait_for "$patience" no_shown_window "$dialog_title" || fail "the file dialog stays after Escape"
  echo "   file dialog cancelled"
}

# panel_of WINDOW PANEL: the id of a shown panel of the main window.
panel_of() {
  local id
  id=$(child_id "$1" "$2") && viewable "$id" && echo "$id"
}
# click_button WINDOW PANEL: clicks the run button of the panel (BExportar in Draw3D2,
# BImportar in Draw3D3: 89x25 at 96,120 of its panel).
click_button() {
  wait_for "$patience" panel_of "$1" "$2" || fail "no $2 shown in the window"
  click_at "$(panel_of "$1" "$2")" $((96 + 44)) $((120 + 12))
}
