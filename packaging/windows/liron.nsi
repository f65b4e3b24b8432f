; The Windows installer: makensis -DVERSION=1.7 -DSTAGE=FOLDER -DOUTFILE=FILE liron.nsi, where
; FOLDER is an install of the Windows build (cmake --install). Start-menu entries for the
; window and for a console with liron-cli on its PATH, an uninstaller, and the entry in the
; list of installed programs.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Liron"

Name "Liron ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Liron"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "Liron"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка Liron ${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "Liron developers"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Liron работает только в 64-разрядной Windows."
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Liron"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Liron"
  CreateShortcut "$SMPROGRAMS\Liron\Liron.lnk" "$INSTDIR\liron.exe"
  ; A console whose PATH starts with the install folder, so that liron-cli is typed as it is.
  CreateShortcut "$SMPROGRAMS\Liron\Liron — командная строка.lnk" "$SYSDIR\cmd.exe" \
    '/K "set "PATH=$INSTDIR;%PATH%" && liron-cli --version"' "$INSTDIR\liron-cli.exe" 0
  CreateShortcut "$SMPROGRAMS\Liron\Удалить Liron.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Liron ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Liron developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\liron.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Only what the installer put there: the list is made from the installed folder.
  !include "${FILELIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Liron\Liron.lnk"
  Delete "$SMPROGRAMS\Liron\Liron — командная строка.lnk"
  Delete "$SMPROGRAMS\Liron\Удалить Liron.lnk"
  RMDir "$SMPROGRAMS\Liron"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
