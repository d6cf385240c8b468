; The Windows installer of TransTarvosOrdalis, made by tools/package-windows:
;   makensis -DVERSION=1.0.0 -DSTAGE=folder -DOUTFILE=setup.exe -DSIZE_KB=n installer.nsi
; STAGE holds the five files installed (TransTarvosOrdalis.exe, transtarvos.exe, LICENSE.txt,
; LEEME.txt, guia-de-uso.html) and TransTarvosOrdalis.ico.
;
; Velmora runs TransTarvosOrdalis.exe from its own folder, so the programs go there when
; Velmora is installed; otherwise into Program Files\TransTarvosOrdalis. The folder may be
; Velmora's: the installer writes only its own files into it, and refuses a folder where a
; file of another program has the name of one of ours; the uninstaller removes those files
; by name, and the folder only if nothing else is left in it.

Unicode true
; A 64-bit installer: the 32-bit stub cannot start on machines without 32-bit support.
Target amd64-unicode
RequestExecutionLevel admin
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef VERSION | STAGE | OUTFILE | SIZE_KB
  !error "VERSION, STAGE, OUTFILE and SIZE_KB are given by tools/package-windows"
!endif

!define PRODUCT "TransTarvosOrdalis"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

!include MUI2.nsh
!include LogicLib.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; No InstallDir: an empty $INSTDIR in .onInit means no /D= was given, and the folder is
; chosen there.
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1034 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1034 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1034 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1034 "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=1034 "LegalCopyright" "Copyright (c) 2026 TransTarvosOrdalis maintainers"
VIAddVersionKey /LANG=1034 "FileDescription" "Instalación de ${PRODUCT}"

!define MUI_ICON "${STAGE}\TransTarvosOrdalis.ico"
!define MUI_UNICON "${STAGE}\TransTarvosOrdalis.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Velmora abre TransTarvosOrdalis.exe desde su propia carpeta: si Velmora está instalado, la carpeta propuesta es la suya. En otra carpeta, la línea de órdenes funciona, pero Velmora no encontrará la ventana."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\LEEME.txt"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Spanish"

; The files of ours in the install folder, removed by name by the uninstaller.
!macro OUR_FILES DO
  !insertmacro ${DO} "TransTarvosOrdalis.exe"
  !insertmacro ${DO} "transtarvos.exe"
  !insertmacro ${DO} "LICENSE.txt"
  !insertmacro ${DO} "LEEME.txt"
  !insertmacro ${DO} "guia-de-uso.html"
  !insertmacro ${DO} "uninstall.exe"
!macroend

Var Found

; Velmora's folder from an uninstall entry (HKLM or HKCU, 64-bit or 32-bit view) whose
; DisplayName starts with "Velmora", into $Found; empty when there is none.
!macro FIND_VELMORA_ENTRY ROOT
  StrCpy $0 0
  ${Do}
    EnumRegKey $1 ${ROOT} "Software\Microsoft\Windows\CurrentVersion\Uninstall" $0
    ${If} $1 == ""
      ${Break}
    ${EndIf}
    IntOp $0 $0 + 1
    ReadRegStr $2 ${ROOT} "Software\Microsoft\Windows\CurrentVersion\Uninstall\$1" "DisplayName"
    StrCpy $3 $2 7
    ${If} $3 == "Velmora"
      ReadRegStr $4 ${ROOT} "Software\Microsoft\Windows\CurrentVersion\Uninstall\$1" "InstallLocation"
      Push $4
      Call CleanFolder
      Pop $4
      ${If} $4 != ""
      ${AndIf} ${FileExists} "$4\*.*"
        StrCpy $Found $4
        ${Break}
      ${EndIf}
    ${EndIf}
  ${Loop}
!macroend

; A folder as the registry may hold it, without quotes and without a final backslash.
Function CleanFolder
  Exch $R0
  StrCpy $R1 $R0 1
  ${If} $R1 == '"'
    StrCpy $R0 $R0 "" 1
    StrCpy $R1 $R0 1 -1
    ${If} $R1 == '"'
      StrCpy $R0 $R0 -1
    ${EndIf}
  ${EndIf}
  StrCpy $R1 $R0 1 -1
  ${If} $R1 == "\"
    StrCpy $R0 $R0 -1
  ${EndIf}
  Exch $R0
FunctionEnd

; $Found: where a Velmora is installed, or empty.
Function FindVelmora
  StrCpy $Found ""
  SetRegView 64
  !insertmacro FIND_VELMORA_ENTRY HKLM
  ${If} $Found == ""
    !insertmacro FIND_VELMORA_ENTRY HKCU
  ${EndIf}
  SetRegView 32
  ${If} $Found == ""
    !insertmacro FIND_VELMORA_ENTRY HKLM
  ${EndIf}
  ${If} $Found == ""
    !insertmacro FIND_VELMORA_ENTRY HKCU
  ${EndIf}
  SetRegView 64
  ${If} $Found != ""
    Return
  ${EndIf}
  ; No entry: the usual folders, when Velmora's own files are there.
  ${ForEach} $1 1 3 + 1
    ${Select} $1
      ${Case} 1
        StrCpy $2 "$PROGRAMFILES64\Velmora"
      ${Case} 2
        StrCpy $2 "$PROGRAMFILES32\Velmora"
      ${Case} 3
        StrCpy $2 "C:\Velmora"
    ${EndSelect}
    ${If} ${FileExists} "$2\Velmora.ini"
    ${OrIf} ${FileExists} "$2\Velmora.exe"
      StrCpy $Found $2
      Return
    ${EndIf}
  ${Next}
FunctionEnd

; $R9: "" when $INSTDIR may receive our files; else the name of another program's file
; there that has one of our names. A folder where this program was installed before is ours.
!macro CHECK_FOREIGN NAME
  ${If} $R9 == ""
  ${AndIf} ${FileExists} "$INSTDIR\${NAME}"
    StrCpy $R9 "${NAME}"
  ${EndIf}
!macroend
Function CheckFolder
  StrCpy $R9 ""
  ReadRegStr $R8 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R8 == $INSTDIR
    Return
  ${EndIf}
  ; Our programs replace older copies put there by hand; the other names are checked.
  !insertmacro CHECK_FOREIGN "LICENSE.txt"
  !insertmacro CHECK_FOREIGN "LEEME.txt"
  !insertmacro CHECK_FOREIGN "guia-de-uso.html"
  !insertmacro CHECK_FOREIGN "uninstall.exe"
FunctionEnd

Function .onInit
  SetShellVarContext all
  SetRegView 64
  ${If} $INSTDIR == ""
    ; An earlier installation of ours is replaced where it is.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\TransTarvosOrdalis.exe"
      StrCpy $INSTDIR $0
    ${Else}
      Call FindVelmora
      ${If} $Found != ""
        StrCpy $INSTDIR $Found
      ${Else}
        StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

Function DirectoryLeave
  Call CheckFolder
  ${If} $R9 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "No se puede instalar en $INSTDIR: ya hay un archivo $R9 que no es de TransTarvosOrdalis, y la instalación no toca archivos de otros programas. Elija otra carpeta."
    Abort
  ${EndIf}
FunctionEnd

Section "TransTarvosOrdalis"
  ; Checked again for the silent installation, which has no directory page.
  Call CheckFolder
  ${If} $R9 != ""
    MessageBox MB_OK|MB_ICONSTOP "No se puede instalar en $INSTDIR: ya hay un archivo $R9 que no es de TransTarvosOrdalis, y la instalación no toca archivos de otros programas." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}

  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "${STAGE}\TransTarvosOrdalis.exe"
  File "${STAGE}\transtarvos.exe"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\LEEME.txt"
  File "${STAGE}\guia-de-uso.html"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "${SHORTCUT}" "$INSTDIR\TransTarvosOrdalis.exe" "" \
    "$INSTDIR\TransTarvosOrdalis.exe" 0 SW_SHOWNORMAL "" "Convierte datos entre Ordalis y Velmora"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\TransTarvosOrdalis.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

!macro DELETE_OURS NAME
  Delete "$INSTDIR\${NAME}"
!macroend

Section "Uninstall"
  !insertmacro OUR_FILES DELETE_OURS
  Delete "${SHORTCUT}"
  ; The entry goes when it names this folder (another installation keeps its own).
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${OrIf} $0 == ""
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
  ; Only when empty: Velmora's folder stays with Velmora's files.
  RMDir "$INSTDIR"
SectionEnd
