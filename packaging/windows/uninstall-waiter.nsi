; uninstall.exe of the Windows installation: runs the uninstaller proper
; (uninstall-dromlet.exe beside it) from a copy in a temporary folder, with
; the arguments it was given ("/S" for a quiet removal), waits for it, and
; ends with its exit code. So "uninstall.exe /S" returns only once the
; files are gone, as a script calling it expects; the uninstaller alone
; returns at once and goes on from a copy of itself.
;
; makensis -DARCH=win64|win32 -DICON=<dromlet.ico> -DOUTFILE=<uninstall.exe>
; uninstall-waiter.nsi

!if "${ARCH}" == "win64"
    Target amd64-unicode
!else if "${ARCH}" == "win32"
    Target x86-unicode
!else
    !error "ARCH must be win64 or win32"
!endif

!include "FileFunc.nsh"

Name "Dromlet"
Caption "Dromlet Uninstall"
OutFile "${OUTFILE}"
Icon "${ICON}"
RequestExecutionLevel user
SilentInstall silent
SetCompressor /SOLID lzma
ManifestDPIAware true

Section
    ${GetParameters} $0
    ; $PLUGINSDIR is a new temporary folder, removed when this program ends.
    InitPluginsDir
    ClearErrors
    CopyFiles /SILENT "$EXEDIR\uninstall-dromlet.exe" "$PLUGINSDIR\uninstall-dromlet.exe"
    IfErrors failed
    ; The uninstaller gets this program's process id, for where it cannot
    ; move this program out of the way (see it). "_?=" comes last: the
    ; uninstaller then runs where it is, for the installation in this
    ; folder, and does not copy itself again.
    System::Call 'kernel32::GetCurrentProcessId() i .r2'
    ExecWait '"$PLUGINSDIR\uninstall-dromlet.exe" $0 /WAITER=$2 _?=$EXEDIR' $1
    IfErrors failed
    SetErrorLevel $1
    Return
failed:
    ; Said unless the removal is a quiet one ("/S"), which has only its exit
    ; code; this program itself never shows a page.
    ClearErrors
    ${GetOptions} $0 "/S" $3
    IfErrors 0 +2
        MessageBox MB_OK|MB_ICONSTOP "$EXEDIR\uninstall-dromlet.exe could not be run."
    SetErrorLevel 2
SectionEnd
