; The RIDGEMAP installer for Windows x64: the package's files under Program Files, a Start-menu
; entry, an uninstaller in the system's list of programs, and .MND / .DAT files opening in
; RIDGEMAP. Built by package.sh with Debian's makensis:
;   makensis -DVERSION=2.0 -DSTAGE=<the package's folder> -DICON=<ridgemap.ico>
;            -DFILELIST=<its files as Delete lines> -DOUT=<installer.exe> installer.nsi
; Silent with /S (the uninstaller too); what it registers goes again with the uninstaller.
; A 64-bit installer, as the program is: it runs where the program does (and under wine64).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "LogicLib.nsh"
!include "MUI2.nsh"

!define PRODUCT "RIDGEMAP"
!define TITLE "みねあるきデータ作成支援ツール"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PROGID "RIDGEMAP.DataFile"

Name "${PRODUCT} ${VERSION}（${TITLE}）"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\ridgemap.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\読んでください.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${PRODUCT} ${VERSION} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"

Function .onInit
    SetShellVarContext all  ; the Start menu of every user, as Program Files is
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

; A data-file extension: RIDGEMAP is offered in "Open with" always, and opens the files on a
; double click where no other program does yet (.DAT is a name many programs use).
!macro Associate EXT
    WriteRegStr HKLM "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}" ""
    ReadRegStr $0 HKLM "Software\Classes\${EXT}" ""
    ${If} $0 == ""
        WriteRegStr HKLM "Software\Classes\${EXT}" "" "${PROGID}"
    ${EndIf}
!macroend

!macro Dissociate EXT
    DeleteRegValue HKLM "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}\OpenWithProgids"
    ReadRegStr $0 HKLM "Software\Classes\${EXT}" ""
    ${If} $0 == "${PROGID}"
        DeleteRegValue HKLM "Software\Classes\${EXT}" ""
    ${EndIf}
    DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}"
!macroend

Section "${PRODUCT}"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\ridgemap.exe" "" \
        "$INSTDIR\ridgemap.exe" 0 SW_SHOWNORMAL "" "${TITLE}"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}\読んでください.lnk" "$INSTDIR\読んでください.txt"

    ; The data files: opened with the window, the file as its data file.
    WriteRegStr HKLM "Software\Classes\${PROGID}" "" "みねあるきデータファイル"
    WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\ridgemap.exe,0"
    WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" \
        '"$INSTDIR\ridgemap.exe" --open "%1"'
    !insertmacro Associate ".MND"
    !insertmacro Associate ".DAT"
    WriteRegStr HKLM "Software\Classes\Applications\ridgemap.exe\shell\open\command" "" \
        '"$INSTDIR\ridgemap.exe" --open "%1"'
    WriteRegStr HKLM "Software\Classes\Applications\ridgemap.exe\SupportedTypes" ".MND" ""
    WriteRegStr HKLM "Software\Classes\Applications\ridgemap.exe\SupportedTypes" ".DAT" ""

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}（${TITLE}）"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ridgemap.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    ; Explorer shows the new icons and handlers at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    !insertmacro Dissociate ".MND"
    !insertmacro Dissociate ".DAT"
    DeleteRegKey HKLM "Software\Classes\${PROGID}"
    DeleteRegKey HKLM "Software\Classes\Applications\ridgemap.exe"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\読んでください.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"

    ; The files the installer put there, and the folder when nothing else is left in it.
    !include "${FILELIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
