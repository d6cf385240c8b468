#!/usr/bin/env bash
# The window and its file dialog as a person meets them on a real X server (Xvfb) of a
# small laptop screen (1366x768), worked with the keyboard alone and read through the
# accessibility bus as a screen reader reads them.
#   1. The window is a frame named by its caption; its panels and run buttons are named
#      by their direction.
#   2. Enter presses the button that has the focus when the window opens (BExportar): the
#      file dialog opens in the home folder, and speaks Spanish, as no language is set.
#      A school file's name in a folder of its own is typed; it does not exist: "No
#      existe archivo", a warning, with the file's path below. Alt+S closes the window.
#   3. The program starts again at a scale factor of 2: the dialog opens in the folder of
#      the school file of the first start, remembered in the configuration folder, and
#      fits on the screen, its buttons within reach.
#   4. With a regional language set (German), Qt's texts follow it.
#   5. No Wine prefix holds C:\ZTEMP: F2 asks, saying where it looked; Enter is "Otra
#      carpeta…", whose dialog starts at home and shows the hidden folders where prefixes
#      live. A plain folder typed there is questioned; Enter keeps it out, and nothing is
#      remembered.
#   xvfb-dialogs-test.sh PROGRAM HOST_WINDOW_PROGRAM
set -euo pipefail

# shellcheck source=xvfb-lib.sh
source "$(dirname "$0")/xvfb-lib.sh"
xvfb_screen=1366x768x24
run_inside_xvfb "$0" "$@"
run_inside_session_bus "$0" "$@"
setup_scratch "$1" "$2"
screen_height=768

# No language set, and a home and a configuration folder of the test's own.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$work/ordalis"
start_accessibility_bus

# dialog_shows_folder FOLDER: the file dialog's "Ver en" list shows FOLDER.
dialog_shows_folder() {
  accessible_tree | awk -F '\t' -v folder="$1" '
    { sub(/^ +/, "", $1) }
    $1 == "dialog" { inside = ($2 == "Archivo XML") }
    inside && $1 == "combo box" && $2 == folder { found = 1 }
    END { exit !found }'
}

echo "1. the window's parts, named for a screen reader"
start_program
wait_for "$patience" shown_window "$caption" || fail "the window did not appear"
window=$(shown_window "$caption")
wait_for "$patience" has_accessible frame "$caption" ||
  fail "no frame called \"$caption\": $(accessible_tree | head -n 3)"
for part in "panel|Exportar a Velmora" "push button|Exportar a Velmora" \
  "panel|Importar de Velmora" "push button|Importar de Velmora" "panel|Ayuda y salida" \
  "push button|F1 Ayuda" "push button|Salir"; do
  has_accessible "${part%%|*}" "${part#*|}" ||
    fail "no ${part%%|*} called \"${part#*|}\":"$'\n'"$(accessible_tree)"
done
echo "   frame, three panels and four buttons, each with its name"

echo "2. Enter on the focused button; the dialog in Spanish"
focus_window "$window"
xdotool key Return
wait_for "$patience" shown_window "$dialog_title" || fail "Enter opened no file dialog"
wait_for "$patience" dialog_shows_folder "$HOME" ||
  fail "the dialog does not start in the home folder:"$'\n'"$(accessible_tree)"
for part in "label|Ver en:" "label|Nombre de fichero:" "label|Ficheros de tipo:" \
  "push button|Abrir" "push button|Cancelar"; do
  has_accessible "${part%%|*}" "${part#*|}" ||
    fail "the dialog has no ${part%%|*} \"${part#*|}\":"$'\n'"$(accessible_tree)"
done
echo "   Ver en, Nombre de fichero, Ficheros de tipo, Abrir, Cancelar; starts at home"
pick_file "$work/ordalis/centro.xml"
accept_message "No existe archivo"$'\n'"Falta el archivo XML: $work/ordalis/centro.xml" "Aviso"
focus_window "$window"
xdotool key alt+s
wait_for "$patience" program_ended || fail "Alt+S did not end the program"
[ -f "$XDG_CONFIG_HOME/transtarvosordalis/transtarvosordalis.conf" ] ||
  fail "nothing remembered in $XDG_CONFIG_HOME: $(find "$XDG_CONFIG_HOME" 2>&1)"
echo "   closed with Alt+S"

echo "3. a second start at scale factor 2: the remembered folder, on the screen"
QT_SCALE_FACTOR=2 start_program
wait_for "$patience" shown_window "$caption" || fail "the window did not appear"
window=$(shown_window "$caption")
focus_window "$window"
xdotool key Return
wait_for "$patience" shown_window "$dialog_title" || fail "Enter opened no file dialog"
wait_for "$patience" dialog_shows_folder "$work/ordalis" ||
  fail "the dialog does not start in the remembered folder:"$'\n'"$(accessible_tree)"
dialog=$(shown_window "$dialog_title")
top=$(absolute "$dialog" Y)
height=$(xwininfo -id "$dialog" | awk '/^ +Height:/ {print $2}')
[ "$top" -ge 0 ] && [ $((top + height)) -le "$screen_height" ] ||
  fail "the dialog reaches from $top to $((top + height)), beyond the screen's $screen_height"
echo "   starts in $work/ordalis; $height pixels high from $top, within the screen"
cancel_dialog
accept_message "No existe archivo"
focus_window "$window"
xdotool key alt+s
wait_for "$patience" program_ended || fail "Alt+S did not end the program"

echo "4. a regional language of its own: Qt's texts follow it"
LANG=de_DE.UTF-8 start_program
wait_for "$patience" shown_window "$caption" || fail "the window did not appear"
window=$(shown_window "$caption")
focus_window "$window"
xdotool key Return
wait_for "$patience" shown_window "$dialog_title" || fail "Enter opened no file dialog"
for part in "label|Suchen in:" "label|Dateiname:" "push button|Öffnen" "push button|Abbrechen"; do
  wait_for "$patience" has_accessible "${part%%|*}" "${part#*|}" ||
    fail "the dialog has no ${part%%|*} \"${part#*|}\":"$'\n'"$(accessible_tree)"
done
echo "   Suchen in, Dateiname, Öffnen, Abbrechen"
cancel_dialog
accept_message "No existe archivo"
focus_window "$window"
xdotool key alt+s
wait_for "$patience" program_ended || fail "Alt+S did not end the program"

echo "5. F2 with no Wine prefix: where it looked, then Otra carpeta…"
exchange_title="Carpeta de intercambio"
other_title='Otra carpeta: el prefijo de Wine de Velmora o su C:\ZTEMP'
# shown_window reads its name as a pattern: the backslash stands for itself.
other_pattern=${other_title//\\/\\\\}
mkdir -p "$HOME/.velmora-oculta/drive_c" "$HOME/Escritorio"
# dialog_lists TITLE NAME: the dialog called TITLE shows an object called NAME, a row of
# its lists included.
dialog_lists() {
  accessible_tree --rows | awk -F '\t' -v title="$1" -v name="$2" '
    { sub(/^ +/, "", $1) }
    $1 == "dialog" { inside = ($2 == title) }
    inside && $2 == name { found = 1 }
    END { exit !found }'
}
start_program
wait_for "$patience" shown_window "$caption" || fail "the window did not appear"
window=$(shown_window "$caption")
focus_window "$window"
point_into "$window"
xdotool key F2
wait_for "$patience" shown_window "$exchange_title" || fail "F2 did not ask"
accessible_tree | grep -qF "Se ha buscado en:" ||
  fail "the question does not say where it looked:"$'\n'"$(accessible_tree)"
accessible_tree | grep -qF "$HOME/.wine" ||
  fail "the question does not name ~/.wine:"$'\n'"$(accessible_tree)"
point_into "$(shown_window "$exchange_title")"
xdotool key Return
wait_for "$patience" shown_window "$other_pattern" || fail "Enter did not open Otra carpeta…"
wait_for "$patience" dialog_lists "$other_title" "$HOME" ||
  fail "Enter did not open Otra carpeta… at home:"$'\n'"$(accessible_tree)"
wait_for "$patience" dialog_lists "$other_title" ".velmora-oculta" ||
  fail "the hidden folder is not shown:"$'\n'"$(accessible_tree)"
echo "   the places looked in are said; Otra carpeta… starts at home with hidden folders"
point_into "$(shown_window "$other_pattern")"
xdotool type --delay 20 "$HOME/Escritorio"
xdotool key Return
wait_for "$patience" shown_window "$app_title" || fail "a plain folder was taken unasked"
wait_for "$patience" message_starts "La carpeta $HOME/Escritorio no parece la carpeta de intercambio" ||
  fail "the question says \"$(message_text)\""
point_into "$(shown_window "$app_title")"
xdotool key Return
wait_for "$patience" no_shown_window "$app_title" || fail "the question stays after Enter"
point_into "$(shown_window "$exchange_title")"
xdotool key Escape
wait_for "$patience" no_shown_window "$exchange_title" || fail "the question stays after Escape"
[ ! -e "$XDG_CONFIG_HOME/transtarvosordalis/exchange.conf" ] ||
  fail "a folder was remembered: $(cat "$XDG_CONFIG_HOME/transtarvosordalis/exchange.conf")"
echo "   the plain folder was questioned, kept out with Enter, and nothing remembered"
focus_window "$window"
xdotool key alt+s
wait_for "$patience" program_ended || fail "Alt+S did not end the program"
echo "All dialog checks passed."
