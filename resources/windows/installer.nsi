; Quillon's installer: for the current user, into a folder that user can write, because Quillon
; keeps its settings and snippets beside itself.
;   makensis -DVERSION=<x.y.z.w> -DSOURCE=<portable folder> -DICON=<quillon.ico>
;            -DOUTFILE=<Quillon-Setup.exe> installer.nsi
; Unattended: Quillon-Setup.exe /S [/AUTOSTART] [/D=<folder>]; Uninstall.exe /S [/PURGE] (/PURGE
; removes the snippets and settings too).
; A 64-bit installer for the 64-bit program (it also runs where Wine has no 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include nsDialogs.nsh
!include Sections.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "Quillon"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillon"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Quillon ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductName" "Quillon"
VIAddVersionKey /LANG=1031 "FileDescription" "Quillon Setup"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Quillon.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Quillon jetzt starten"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.KeepPage un.KeepPageLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

Section "Quillon (Programm, Hilfe, Mustertexte)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${SOURCE}\Quillon.exe"
  File "${SOURCE}\Quillon-Hilfe.chm"
  ; What the user may have changed stays as it is on an update: the chosen style and the
  ; samples. Quillon.kfg is made by the program itself.
  SetOverwrite off
  File "${SOURCE}\Styledat.txt"
  SetOutPath "$INSTDIR\Mustertexte"
  File "${SOURCE}\Mustertexte\*.txt"
  SetOverwrite on
  SetOutPath "$INSTDIR"

  CreateShortCut "$SMPROGRAMS\Quillon.lnk" "$INSTDIR\Quillon.exe"

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quillon"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Quillon.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Beim Anmelden automatisch starten" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "Quillon" '"$INSTDIR\Quillon.exe"'
SectionEnd

; An update without the autostart choice takes the entry of an earlier install away.
Section "-Autostart entfernen"
  ${IfNot} ${SectionIsSelected} ${SecAutostart}
    DeleteRegValue HKCU "${RUN_KEY}" "Quillon"
  ${EndIf}
SectionEnd

; An update keeps the autostart choice of the earlier install; /AUTOSTART chooses it.
Function .onInit
  ClearErrors
  ReadRegStr $0 HKCU "${RUN_KEY}" "Quillon"
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

; The uninstaller keeps the user's snippets and settings unless asked to remove them.
Var RemoveUserFiles
Var RemoveUserFilesBox

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PURGE" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveUserFiles ${BST_CHECKED}
  ${EndIf}
FunctionEnd

Function un.KeepPage
  !insertmacro MUI_HEADER_TEXT "Eigene Dateien" "Textbausteine und Einstellungen behalten oder entfernen"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "Ihre Textbausteine (Ordner Mustertexte) und Einstellungen (Quillon.kfg, Styledat.txt) bleiben erhalten, wenn Sie das Kästchen nicht ankreuzen."
  Pop $0
  ${NSD_CreateCheckbox} 0 44u 100% 12u "Textbausteine und Einstellungen ebenfalls löschen"
  Pop $RemoveUserFilesBox
  ${If} $RemoveUserFiles == ${BST_CHECKED}
    ${NSD_Check} $RemoveUserFilesBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function un.KeepPageLeave
  ${NSD_GetState} $RemoveUserFilesBox $RemoveUserFiles
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\Quillon.exe"
  Delete "$INSTDIR\Quillon-Hilfe.chm"
  Delete "$SMPROGRAMS\Quillon.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Quillon"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${If} $RemoveUserFiles == ${BST_CHECKED}
    RMDir /r "$INSTDIR\Mustertexte"
    Delete "$INSTDIR\Quillon.kfg"
    Delete "$INSTDIR\Styledat.txt"
  ${EndIf}
  Delete "$INSTDIR\Uninstall.exe"
  ; Only an empty folder goes: what the user keeps keeps its folder.
  RMDir "$INSTDIR"
SectionEnd
