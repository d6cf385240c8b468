#!/usr/bin/env bash
# Both directions through the real window on a real X server (Xvfb), worked from outside
# as a person would: the mouse clicks the panels' buttons, the school file's path is typed
# into the file dialog, the message boxes are read through the accessibility bus (as a
# screen reader reads them) and accepted with Enter. A completed run's message carries the
# same summary as the command line's run, without the examples of its notes.
#   1. Stand-alone: an intake run rebuilds the working tables in C:\ZTEMP of a scratch Wine
#      prefix, the same tables as the command line's intake; the stand-in for Velmora
#      writes SOLUC; a return run writes the result file beside the school file, the same
#      file as the command line's return.
#   2. Hosted inside a foreign window: a return run, whose dialog starts in the folder of
#      the school file picked at the first start, closes the window by itself and leaves
#      Transformado=1 in Velmora.ini; an intake run whose dialog is cancelled says "No
#      existe archivo" and leaves Transformado=-1.
#   3. Stand-alone without WINEPREFIX, with two Wine prefixes holding C:\ZTEMP in the home
#      folder: the first run asks which, the keyboard picks the other than the one
#      offered, the tables land there, and the command line then uses the remembered choice.
#   xvfb-runs-test.sh PROGRAM HOST_WINDOW_PROGRAM TRANSTARVOS VELMORA_STANDIN SCHOOL_FILE
set -euo pipefail

# shellcheck source=xvfb-lib.sh
source "$(dirname "$0")/xvfb-lib.sh"
run_inside_xvfb "$0" "$@"
run_inside_session_bus "$0" "$@"

transtarvos=$3
standin=$4
school_source=$5
setup_scratch "$1" "$2"

# The exchange folder C:\ZTEMP of a Wine prefix of our own.
export WINEPREFIX="$work/wine"
exchange="$WINEPREFIX/dosdevices/c:/ZTEMP"
mkdir -p "$exchange"
# The school file is copied, so that the result file lands in the scratch folder.
school_name=$(basename "$school_source")
mkdir -p "$work/ordalis"
school="$work/ordalis/$school_name"
cp "$school_source" "$school"
result="$work/ordalis/ResultadoTarvos$school_name"
# The dialog starts in the folder remembered in the configuration folder: a scratch one.
export XDG_CONFIG_HOME="$work/config"
start_accessibility_bus

reminder=$'Deberá Abrir el fichero XML de ORDALIS,\ndesde el cual realizó la Importación a Velmora'
tables=(ASIGNOMT PROFT AULAT GRUPOST DIASHORAST COUNTSES ASIGT)

rows_of() { "$transtarvos" dump --exchange "$1" "$2" | tail -n +2 | wc -l; }
without_date() { sed -E 's/ FechaExportacion="[^"]*"//' "$1"; }
activities_in() { grep -o '<actividad[ />]' "$1" | wc -l; }

echo "1. stand-alone: intake, then return, through the window's buttons"
start_program
wait_for "$patience" shown_window "$caption" || fail "the window did not appear"
window=$(shown_window "$caption")

reference="$work/cli-exchange"
mkdir -p "$reference"
"$transtarvos" intake --exchange "$reference" "$school" > "$work/cli-intake.txt" ||
  fail "the command line's intake failed"
click_button "$window" Draw3D2
pick_file "$school"
accept_message "$(at_a_glance "$work/cli-intake.txt" "$reference" "$exchange")" "Información"
for table in "${tables[@]}"; do
  [ -f "$exchange/$table.DBF" ] || fail "no $table.DBF in the exchange folder: $(ls "$exchange")"
  cmp -s <("$transtarvos" dump --exchange "$exchange" "$table") \
    <("$transtarvos" dump --exchange "$reference" "$table") ||
    fail "$table differs from the command line's intake"
done
[ -f "$exchange/COUNTSES.MDX" ] || fail "no COUNTSES.MDX in the exchange folder"
[ "$(rows_of "$exchange" PROFT)" -gt 0 ] || fail "PROFT is empty"
echo "   the seven tables are there, as the command line's intake makes them" \
  "($(rows_of "$exchange" PROFT) teachers, $(rows_of "$exchange" ASIGT) teaching loads)"

"$standin" --exchange "$exchange" > /dev/null || fail "the stand-in for Velmora failed"
[ -f "$exchange/SOLUC.DBF" ] || fail "the stand-in wrote no SOLUC.DBF"
mkdir -p "$work/cli-ordalis"
cp "$school" "$work/cli-ordalis/"
"$transtarvos" return --exchange "$exchange" "$work/cli-ordalis/$school_name" > "$work/cli-return.txt" ||
  fail "the command line's return failed"
reference_result="$work/cli-ordalis/ResultadoTarvos$school_name"
# The command line's return read a copy of the school file: another file of the school
# the tables came from, a note the window's return on the file itself does not give.
returned=$(at_a_glance "$work/cli-return.txt" "$work/cli-ordalis" "$work/ordalis" |
  grep -v '^  Archivo del centro distinto del de la')
click_button "$window" Draw3D3
accept_message "$reminder" "Información"
pick_file "$school"
accept_message "$returned"
[ -f "$result" ] || fail "no result file $result: $(ls "$work/ordalis")"
activities=$(activities_in "$result")
[ "$activities" -gt 0 ] || fail "the result file holds no actividad"
# The command line's return opened the same tables exclusively: the window let them go
# again.
"$transtarvos" return --exchange "$exchange" "$work/cli-ordalis/$school_name" > /dev/null ||
  fail "the command line's return after the window's failed"
cmp -s <(without_date "$result") <(without_date "$reference_result") ||
  fail "the result file differs from the command line's"
echo "   $(basename "$result") holds $activities actividad elements, as the command line's"

click_at "$(panel_of "$window" Draw3D1)" $((256 + 44)) $((32 + 12))
wait_for "$patience" program_ended || fail "Salir did not end the program"
wait "$program_pid" || fail "the program ended with status $?"
[ ! -e "$ini" ] || fail "stand-alone mode wrote Velmora.ini"
echo "   closed with Salir; no Velmora.ini"

echo "2. hosted: importar completes and closes by itself; exportar without a file"
start_host
rm -f "$result"
start_program importar "${host_id#0x}"
wait_for "$patience" child_id "$host_id" "$caption" || fail "the window did not appear inside the host"
window=$(child_id "$host_id" "$caption")
click_button "$window" Draw3D3
accept_message "$reminder"
# A new start of the program: its dialog begins in the school file's folder, remembered
# from the first start, so the bare name picks the same file.
pick_file "$school_name"
accept_message "$returned"
expect_end 0 1
[ -f "$result" ] || fail "no result file after the hosted return"
cmp -s <(without_date "$result") <(without_date "$reference_result") ||
  fail "the hosted return's result file differs from the command line's"
echo "   window closed by itself; Velmora.ini: Transformado=1"

start_program exportar "${host_id#0x}"
wait_for "$patience" child_id "$host_id" "$caption" || fail "the window did not appear inside the host"
window=$(child_id "$host_id" "$caption")
click_button "$window" Draw3D2
cancel_dialog
accept_message "No existe archivo" "Aviso"
expect_end 0 -1
echo "   window closed by itself; Velmora.ini: Transformado=-1"
echo "3. stand-alone, no WINEPREFIX, two Wine prefixes: the window asks which"
choice_title="Carpeta de intercambio"
unset WINEPREFIX
export HOME="$work/home"
older="$HOME/.local/share/bottles/bottles/Antiguo"
newer="$HOME/.cxoffice/Velmora"
for prefix in "$older" "$newer"; do
  mkdir -p "$prefix/drive_c/ZTEMP" "$prefix/dosdevices"
  ln -s ../drive_c "$prefix/dosdevices/c:"
done
# Velmora worked in the newer one last: the question offers it first.
touch "$newer/drive_c/ZTEMP/SOLUC.DBF"
start_program
wait_for "$patience" shown_window "$caption" || fail "the window did not appear"
window=$(shown_window "$caption")
click_button "$window" Draw3D2
wait_for "$patience" shown_window "$choice_title" || fail "the window did not ask which prefix"
point_into "$(shown_window "$choice_title")"
# The older bottle is listed above the one offered.
xdotool key Up Return
wait_for "$patience" no_shown_window "$choice_title" || fail "the question stays after Enter"
echo "   asked; picked the bottle Antiguo with the keyboard"
pick_file "$school"
accept_message "$(at_a_glance "$work/cli-intake.txt" "$reference" "$older/dosdevices/c:/ZTEMP")"
[ -f "$older/drive_c/ZTEMP/ASIGT.DBF" ] || fail "no tables in the chosen prefix: $(ls "$older/drive_c/ZTEMP")"
[ ! -e "$newer/drive_c/ZTEMP/ASIGT.DBF" ] || fail "tables written to the prefix not chosen"
click_at "$(panel_of "$window" Draw3D1)" $((256 + 44)) $((32 + 12))
wait_for "$patience" program_ended || fail "Salir did not end the program"
wait "$program_pid" || fail "the program ended with status $?"
where=$("$transtarvos" where) || fail "transtarvos where failed after the choice"
[ "$(head -n 1 <<< "$where")" = "$older/dosdevices/c:/ZTEMP" ] || fail "where says: $where"
grep -q '^Elegida por: la elección recordada' <<< "$where" || fail "where says: $where"
echo "   the tables are in the chosen prefix; transtarvos where follows the remembered choice"
echo "All runs through the window passed."
