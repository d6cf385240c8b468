#!/usr/bin/env bash
# Makes the Debian package of this build with tools/package (which fails on lintian's
# errors and unaccepted warnings) and checks what a Debian system gets from it: the file
# name, exactly the expected files owned by root with Debian's modes, the dependencies,
# a changelog for this version, manual pages that man renders without a warning, and the
# bash completion as bash-completion runs it.
#   package-test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
app_id=transtarvosordalis
export LC_ALL=C  # the order of sorted lists below

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "1. tools/package, lintian included"
deb=$("$source/tools/package" --from "$build" "$work" | tee "$work/package.log" | tail -n 1)
sed '$d' "$work/package.log"
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "${app_id}_${version}_${arch}.deb" ] ||
  fail "the package is $(basename "$deb"), expected ${app_id}_${version}_${arch}.deb"
echo "   $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

echo "2. exactly the expected files, owned by root, with Debian's modes"
expected() {
  cat << EOT
-rwxr-xr-x ./usr/bin/TransTarvosOrdalis
-rwxr-xr-x ./usr/bin/transtarvos
-rw-r--r-- ./usr/share/applications/$app_id.desktop
-rw-r--r-- ./usr/share/bash-completion/completions/transtarvos
-rw-r--r-- ./usr/share/doc/$app_id/changelog.gz
-rw-r--r-- ./usr/share/doc/$app_id/copyright
-rw-r--r-- ./usr/share/doc/$app_id/examples/centro.xml
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
-rw-r--r-- ./usr/share/man/es/man1/TransTarvosOrdalis.1.gz
-rw-r--r-- ./usr/share/man/es/man1/transtarvos.1.gz
-rw-r--r-- ./usr/share/man/man1/TransTarvosOrdalis.1.gz
-rw-r--r-- ./usr/share/man/man1/transtarvos.1.gz
-rw-r--r-- ./usr/share/$app_id/guia-de-uso.html
-rwxr-xr-x ./usr/share/$app_id/bridge/win32/TransTarvosOrdalis.exe
-rwxr-xr-x ./usr/share/$app_id/bridge/win64/TransTarvosOrdalis.exe
EOT
}
dpkg-deb -c "$deb" > "$work/contents"
diff <(expected | sort -k2) <(awk '$1 !~ /^d/ { print $1, $6 }' "$work/contents" | sort -k2) ||
  fail "the package's files differ from the expected ones (< expected, > packaged)"
owners=$(awk '{ print $2 }' "$work/contents" | sort -u)
[ "$owners" = root/root ] || fail "files not owned by root/root: $owners"
dir_modes=$(awk '$1 ~ /^d/ { print $1 }' "$work/contents" | sort -u)
[ "$dir_modes" = drwxr-xr-x ] || fail "folders with modes other than 755: $dir_modes"
echo "   $(expected | wc -l) files"

echo "3. the programs are stripped and run from the unpacked package"
dpkg-deb -x "$deb" "$work/root"
for program in "$work/root/usr/bin/"*; do
  file "$program" | grep -q ', stripped' || fail "$program is not stripped"
done
[ "$("$work/root/usr/bin/transtarvos" --version)" = "transtarvos $version" ] ||
  fail "the packaged transtarvos --version is wrong"

echo "4. dependencies"
field() { dpkg-deb -f "$deb" "$1"; }
# The libraries the programs link, found by dpkg-shlibdeps, and what they need at run time.
for package in libc6 libstdc++6 libxml2 libqt6core6 libqt6gui6 libqt6widgets6 libxcb1 \
  qt6-qpa-plugins qt6-translations-l10n; do
  field Depends | tr ',' '\n' | awk '{ print $1 }' | grep -qxF "$package" ||
    fail "Depends lacks $package: $(field Depends)"
done
[ "$(field Suggests)" = "xchm, wine" ] || fail "Suggests is '$(field Suggests)'"
[ "$(field Recommends)" = fonts-liberation ] || fail "Recommends is '$(field Recommends)'"
echo "   Depends: $(field Depends)"

echo "5. the changelog's latest entry is this version"
entry=$(zcat "$work/root/usr/share/doc/$app_id/changelog.gz" | head -n 1)
[[ $entry == "$app_id ($version) "* ]] || fail "the changelog starts with '$entry'"

echo "6. the manual pages render without a warning, with the version"
for page in "$work"/root/usr/share/man/man1/*.1.gz "$work"/root/usr/share/man/es/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 > "$work/page.txt") ||
    fail "man cannot render $page"
  [ -z "$warnings" ] || fail "man warns on $page: $warnings"
  grep -q "TransTarvosOrdalis $version" "$work/page.txt" || fail "$page does not show version $version"
done
for page in transtarvos TransTarvosOrdalis; do
  zcat "$work/root/usr/share/man/man1/$page.1.gz" | grep -q '^\.SH "EXIT STATUS"' ||
    fail "$page(1) has no EXIT STATUS"
  zcat "$work/root/usr/share/man/es/man1/$page.1.gz" | grep -q '^\.SH "ESTADO DE SALIDA"' ||
    fail "the Spanish $page(1) has no ESTADO DE SALIDA"
done
# Every command the program knows is described in both languages, by its name and by its
# Spanish name where it has one ("  transtarvos intake|exportar CENTRO.xml" in --help).
commands=$(sed -n 's/^  transtarvos \([a-z][a-z|-]*\).*/\1/p' < <("$work/root/usr/bin/transtarvos" --help))
[ "$(wc -w <<< "$commands")" -ge 6 ] || fail "--help lists too few commands: $commands"
for usage in $commands; do
  name=${usage%%|*}
  heading="^\\.BR? ${name//-/'\\-'}( |\$)"  # ".BR intake " (o " exportar )", ".B install\-bridge"
  for page in man/man1 man/es/man1; do
    zcat "$work/root/usr/share/$page/transtarvos.1.gz" | grep -qE "$heading" ||
      fail "$page/transtarvos.1 does not describe the command $name"
    if [[ $usage == *'|'* ]]; then
      zcat "$work/root/usr/share/$page/transtarvos.1.gz" | grep -E "$heading" |
        grep -qF "${usage#*|}" || fail "$page/transtarvos.1 does not name $name's ${usage#*|}"
    fi
  done
done

echo "7. bash completion"
completion=$work/root/usr/share/bash-completion/completions/transtarvos
mkdir -p "$work/files/sub"
touch "$work/files/centro.xml" "$work/files/OTRO.XML" "$work/files/notas.txt" "$work/files/PROFT.DBF"
# complete WORDS...: the completions bash-completion offers for the last word.
complete_words() {
  (cd "$work/files" && PATH=$work/root/usr/bin:$PATH bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
    _transtarvos transtarvos "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " " -' _ "$completion" "$@")
}
check_completion() {  # check_completion EXPECTED WORDS...
  local got
  got=$(complete_words "${@:2}")
  [ "$got" = "$1" ] || fail "completing '${*:2}' gave '$got', expected '$1'"
}
check_completion "check comprobar deshacer dump exportar historial history importar install-bridge intake return undo where" \
  transtarvos ""
check_completion "install-bridge intake" transtarvos in
check_completion "exportar" transtarvos ex
check_completion "--help --version" transtarvos --
check_completion "--exchange" transtarvos intake --ex
check_completion "--exchange" transtarvos dump --
check_completion "--exchange" transtarvos where --
check_completion "--quiet --report" transtarvos check --
check_completion "--all --exchange --quiet --report" transtarvos return --
check_completion "--all --exchange --quiet --report" transtarvos importar --
check_completion "--quiet --report" transtarvos comprobar --
check_completion "--all --exchange --quiet --report" transtarvos deshacer --
check_completion "--exchange --report" transtarvos history --
check_completion "" transtarvos install-bridge --
check_completion "OTRO.XML centro.xml sub" transtarvos intake ""
check_completion "OTRO.XML centro.xml sub" transtarvos check ""
check_completion "OTRO.XML centro.xml sub" transtarvos exportar ""
check_completion "OTRO.XML centro.xml sub" transtarvos return --exchange sub ""
check_completion "sub" transtarvos intake --exchange ""
check_completion "PROFT" transtarvos dump pro
check_completion "ASIGNOMT ASIGT AULAT COUNTSES DIASHORAST GRUPOST PROFT PROFT.DBF SOLUC sub" \
  transtarvos dump ""
check_completion "sub" transtarvos install-bridge ""
echo "   commands and their Spanish names, options, school files, table names and folders"
echo "All package checks passed."
