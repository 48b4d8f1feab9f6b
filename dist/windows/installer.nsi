; installer.nsi -- the Windows setup program: installs Vestigon for the current user, without
; administrator rights, and its uninstaller removes all of it. tools/windows/package.sh builds it
; with makensis, defining VERSION, VERSION4 (four numbers), HOMEPAGE, PUBLISHER, ICON, STAGE (the
; folder of the files to install) and OUTFILE.

; Debian's Wine runs no 32-bit program, and 64-bit Windows needs none.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vestigon"

Name "Vestigon ${VERSION}"
; In place of makensis's own name and version, which would change with the build machine's.
BrandingText "Vestigon ${VERSION}"
OutFile "${OUTFILE}"
; Where per-user programs go; an earlier install elsewhere (/D=) is updated where it is.
InstallDir "$LOCALAPPDATA\Programs\Vestigon"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\vestigon.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Vestigon"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey "ProductName" "Vestigon"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Vestigon ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}, MIT License"
VIAddVersionKey "Comments" "${HOMEPAGE}"

; Windows refuses to replace or delete a program that runs, and says so only when the file is
; opened for writing: so that is tried first, and nothing is touched while it runs. Exit code 2,
; "aborted by the script", tells a silent caller.
!macro REFUSE_WHILE_RUNNING un
  Function ${un}RefuseWhileRunning
    IfFileExists "$INSTDIR\vestigon.exe" 0 free
    ClearErrors
    FileOpen $0 "$INSTDIR\vestigon.exe" a
    IfErrors 0 opened
    MessageBox MB_OK|MB_ICONSTOP "Vestigon is running. Close it, then try again." /SD IDOK
    SetErrorLevel 2
    Quit
  opened:
    FileClose $0
  free:
  FunctionEnd
!macroend
!insertmacro REFUSE_WHILE_RUNNING ""
!insertmacro REFUSE_WHILE_RUNNING "un."

Section
  Call RefuseWhileRunning
  SetOutPath "$INSTDIR"
  File "${STAGE}\vestigon.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The working folder is the out path: the program's own.
  CreateShortcut "$SMPROGRAMS\Vestigon.lnk" "$INSTDIR\vestigon.exe" "" "$INSTDIR\vestigon.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vestigon"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vestigon.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there: anything else a person left in the folder stays, and so does
; the folder then.
Section "Uninstall"
  Call un.RefuseWhileRunning
  Delete "$INSTDIR\vestigon.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The per-user programs folder, which the first such install makes, goes too when it is empty.
  RMDir "$LOCALAPPDATA\Programs"
  Delete "$SMPROGRAMS\Vestigon.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
