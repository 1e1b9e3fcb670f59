; The Windows installer of Dromlet: both programs for the current user, no
; administrator rights, a Start-menu shortcut, optionally .fir files opened
; with the window, and an uninstaller listed in "Apps & features".
;
; makensis -DVERSION=1.2.3 -DARCH=win64|win32 -DFILES=<folder with
; dromlet.exe, fir.exe, README.txt> -DICON=<dromlet.ico>
; -DWAITER=<uninstall.exe made from uninstall-waiter.nsi> -DOUTFILE=<setup.exe>
; dromlet.nsi

!if "${ARCH}" == "win64"
    Target amd64-unicode
!else if "${ARCH}" == "win32"
    Target x86-unicode
!else
    !error "ARCH must be win64 or win32"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dromlet"
; The file type .fir files are given while the association is chosen.
!define FILE_CLASS "Dromlet.Container"
!define SHORTCUT "$SMPROGRAMS\Dromlet.lnk"
; Explorer's verbs: "Pack with Dromlet" on every folder, "Unpack here with
; Dromlet" on every .fir file whatever program opens it, beside "Open".
!define PACK_VERB "Software\Classes\Directory\shell\Dromlet.Pack"
!define FIR_VERBS "Software\Classes\SystemFileAssociations\.fir"
!define UNPACK_VERB "${FIR_VERBS}\shell\Dromlet.Unpack"
; The uninstaller proper. uninstall.exe, which the user and "Apps &
; features" run, starts a copy of it and returns once it has ended: the
; uninstaller alone would return at once and go on from a copy of itself.
!define UNINSTALLER "uninstall-dromlet.exe"

Name "Dromlet ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Dromlet"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ManifestDPIAware true
; The pages name the program, not the installer builder.
BrandingText "Dromlet ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Dromlet"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Dromlet ${VERSION} setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "The Dromlet developers"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The pages follow the user's interface language: Russian on a Russian
; Windows, English on every other. The first one named is the default.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString SHORTCUT_COMMENT ${LANG_ENGLISH} "Pack the files of a folder into one container file and back"
LangString SHORTCUT_COMMENT ${LANG_RUSSIAN} "Упаковать файлы папки в один файл-контейнер и распаковать обратно"
LangString SECTION_ASSOCIATION ${LANG_ENGLISH} "Open .fir files with Dromlet"
LangString SECTION_ASSOCIATION ${LANG_RUSSIAN} "Открывать файлы .fir в Dromlet"
LangString FILE_TYPE ${LANG_ENGLISH} "Dromlet container"
LangString FILE_TYPE ${LANG_RUSSIAN} "Контейнер Dromlet"
LangString SECTION_VERBS ${LANG_ENGLISH} "Pack and unpack from Explorer's menu"
LangString SECTION_VERBS ${LANG_RUSSIAN} "Упаковка и распаковка из меню Проводника"
LangString VERB_PACK ${LANG_ENGLISH} "Pack with Dromlet"
LangString VERB_PACK ${LANG_RUSSIAN} "Упаковать с помощью Dromlet"
LangString VERB_UNPACK ${LANG_ENGLISH} "Unpack here with Dromlet"
LangString VERB_UNPACK ${LANG_RUSSIAN} "Распаковать сюда с помощью Dromlet"

; Tells Explorer that file types changed, so icons and "Open" follow at once.
!macro NotifyAssociationsChanged
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Section "Dromlet" SectionPrograms
    SectionIn RO
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${FILES}\dromlet.exe"
    File "${FILES}\fir.exe"
    File "${FILES}\README.txt"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    File "/oname=uninstall.exe" "${WAITER}"

    ; The shortcut starts the window in the install folder (the output
    ; folder at this point) with the user's own config.txt, kept in
    ; %APPDATA%\Dromlet.
    CreateShortCut "${SHORTCUT}" "$INSTDIR\dromlet.exe" "--user-config" "$INSTDIR\dromlet.exe" 0 \
        SW_SHOWNORMAL "" "$(SHORTCUT_COMMENT)"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Dromlet"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Dromlet developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\dromlet.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SectionPrograms} $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "$(SECTION_ASSOCIATION)" SectionAssociation
    ; A double-clicked container opens with the user's own config.txt, not
    ; one beside the document.
    WriteRegStr HKCU "Software\Classes\.fir" "" "${FILE_CLASS}"
    WriteRegStr HKCU "Software\Classes\.fir\OpenWithProgids" "${FILE_CLASS}" ""
    WriteRegStr HKCU "Software\Classes\${FILE_CLASS}" "" "$(FILE_TYPE)"
    WriteRegStr HKCU "Software\Classes\${FILE_CLASS}\DefaultIcon" "" "$INSTDIR\dromlet.exe,0"
    WriteRegStr HKCU "Software\Classes\${FILE_CLASS}\shell\open\command" "" '"$INSTDIR\dromlet.exe" --user-config "%1"'
    !insertmacro NotifyAssociationsChanged
SectionEnd

Section "$(SECTION_VERBS)" SectionVerbs
    ; Plain verbs of the shell, for the current user: the command line is
    ; all there is to them.
    WriteRegStr HKCU "${PACK_VERB}" "" "$(VERB_PACK)"
    WriteRegStr HKCU "${PACK_VERB}" "Icon" "$INSTDIR\dromlet.exe,0"
    WriteRegStr HKCU "${PACK_VERB}\command" "" '"$INSTDIR\dromlet.exe" --pack "%1"'
    WriteRegStr HKCU "${UNPACK_VERB}" "" "$(VERB_UNPACK)"
    WriteRegStr HKCU "${UNPACK_VERB}" "Icon" "$INSTDIR\dromlet.exe,0"
    WriteRegStr HKCU "${UNPACK_VERB}\command" "" '"$INSTDIR\dromlet.exe" --unpack "%1"'
    !insertmacro NotifyAssociationsChanged
SectionEnd

; The second run of a copy of the uninstaller that uninstall.exe waited
; for: it waits for uninstall.exe (process id /REMOVEWAITER=) to end, then
; removes it and the install folder, if empty, and nothing else.
Function un.onInit
    ${un.GetParameters} $0
    ClearErrors
    ${un.GetOptions} $0 "/REMOVEWAITER=" $1
    IfErrors done
    ; SYNCHRONIZE access, a minute at most.
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2'
    StrCmp $2 0 remove
        System::Call 'kernel32::WaitForSingleObject(p r2, i 60000)'
        System::Call 'kernel32::CloseHandle(p r2)'
    remove:
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Quit
    done:
FunctionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "${SHORTCUT}"
    Delete "$INSTDIR\dromlet.exe"
    Delete "$INSTDIR\fir.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\${UNINSTALLER}"
    ; uninstall.exe waits for this copy of the uninstaller, and a running
    ; program cannot be deleted: Windows lets it move to the temporary
    ; folder instead. Where even that is refused (Wine), a second run of
    ; this copy waits for uninstall.exe to end and removes it then.
    Delete "$INSTDIR\uninstall.exe"
    IfFileExists "$INSTDIR\uninstall.exe" 0 waiter_gone
        GetTempFileName $0
        Delete $0
        Rename "$INSTDIR\uninstall.exe" $0
        IfFileExists "$INSTDIR\uninstall.exe" 0 waiter_gone
        ${un.GetParameters} $0
        ClearErrors
        ${un.GetOptions} $0 "/WAITER=" $1
        IfErrors waiter_gone
        Exec '"$EXEPATH" /REMOVEWAITER=$1 _?=$INSTDIR'
    waiter_gone:
    ; Not removed with what is in it: a config.txt the user made stays, as
    ; does %APPDATA%\Dromlet.
    RMDir "$INSTDIR"

    ; The association, where .fir still points at Dromlet; another
    ; program's claim on .fir stays.
    ReadRegStr $0 HKCU "Software\Classes\.fir" ""
    StrCmp $0 "${FILE_CLASS}" 0 +2
        DeleteRegValue HKCU "Software\Classes\.fir" ""
    DeleteRegValue HKCU "Software\Classes\.fir\OpenWithProgids" "${FILE_CLASS}"
    DeleteRegKey /ifempty HKCU "Software\Classes\.fir\OpenWithProgids"
    DeleteRegKey /ifempty HKCU "Software\Classes\.fir"
    DeleteRegKey HKCU "Software\Classes\${FILE_CLASS}"
    DeleteRegKey HKCU "${PACK_VERB}"
    DeleteRegKey HKCU "${UNPACK_VERB}"
    DeleteRegKey /ifempty HKCU "${FIR_VERBS}\shell"
    DeleteRegKey /ifempty HKCU "${FIR_VERBS}"
    !insertmacro NotifyAssociationsChanged

    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
