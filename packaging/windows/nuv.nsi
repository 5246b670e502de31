; The Windows installer of nuv, for the current user and without administrator rights. It puts
; the install tree of the Windows build in %LOCALAPPDATA%\Programs\nuv (the programs, nuv.exe and
; nuv-ko.exe and any others, at its top), adds that folder to the user's PATH, adds Start menu
; entries for the guide and the error reference in English and in Korean, and registers an
; uninstaller that takes all of it away again, the PATH back to what it was without the folder.
;
; Made by packaging/windows/installer.cmake (CPack's External generator), which defines:
;   VERSION          the project's version
;   PUBLISHER        the maintainers, as Windows shows them
;   OUTFILE          the installer to write
;   INSTALL_FILES    an include of File commands for every file of the install tree
;   UNINSTALL_FILES  an include of Delete and RMDir commands for the same files and folders
;   SIZE_KB          the install tree's size
; A silent run (/S) installs or uninstalls without a question; /D=FOLDER, last on the command
; line, installs elsewhere.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\nuv"
; HKEY_CURRENT_USER as a 64-bit handle: 0x80000001 widened with its sign, as Windows' headers
; define it, and written in decimal so that the System plugin reads it so.
!define HKCU_HANDLE -2147483647
!define KEY_READ_WRITE 0x2001F
!define REG_SZ 1
!define REG_EXPAND_SZ 2
!define ERROR_FILE_NOT_FOUND 2
!define CSTR_EQUAL 2

Name "nuv ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\nuv"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "nuv"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "nuv ${VERSION} setup"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(OpenGuide)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenGuide
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The installer speaks the user's language where it is one of these.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Korean"

LangString OpenGuide ${LANG_ENGLISH} "Open the guide, Learning nuv"
LangString OpenGuide ${LANG_KOREAN} "안내서 nuv 배우기 열기"
LangString SeparatorInFolder ${LANG_ENGLISH} "The folder's name must not hold a semicolon (;), which separates the folders of the PATH: $INSTDIR"
LangString SeparatorInFolder ${LANG_KOREAN} "폴더 이름에 PATH 의 폴더를 가르는 세미콜론(;)이 있으면 안 됩니다: $INSTDIR"
LangString RemovingEarlier ${LANG_ENGLISH} "Removing the earlier installation"
LangString RemovingEarlier ${LANG_KOREAN} "먼저 설치된 nuv 를 지우는 중"
LangString PathAdded ${LANG_ENGLISH} "Added to your PATH: $INSTDIR"
LangString PathAdded ${LANG_KOREAN} "PATH 에 추가했습니다: $INSTDIR"
LangString PathPresent ${LANG_ENGLISH} "Already on your PATH: $INSTDIR"
LangString PathPresent ${LANG_KOREAN} "이미 PATH 에 있습니다: $INSTDIR"
LangString PathRemoved ${LANG_ENGLISH} "Removed from your PATH: $INSTDIR"
LangString PathRemoved ${LANG_KOREAN} "PATH 에서 뺐습니다: $INSTDIR"
LangString PathFailed ${LANG_ENGLISH} "Your PATH could not be read or written, so it was left as it was. To run nuv from any folder, add this folder to your PATH yourself: $INSTDIR"
LangString PathFailed ${LANG_KOREAN} "PATH 를 읽거나 쓸 수 없어서 그대로 두었습니다. 어느 폴더에서나 nuv 를 실행하려면 이 폴더를 직접 PATH 에 추가하세요: $INSTDIR"

Var PathKey      ; the open key HKCU\Environment
Var PathType     ; REG_SZ or REG_EXPAND_SZ
Var PathBytes    ; the size of the value as stored, in bytes
Var PathOld      ; a buffer with the value as it is
Var PathNew      ; a buffer for the value as it will be
Var PathFound    ; how many entries of the value are the install folder
Var PathExists   ; 1 when the value exists

; The user's PATH is edited in buffers of the size the value needs, never in the installer's
; strings, which are at most NSIS_MAX_STRLEN characters long and would cut a longer PATH short.
; An entry is the install folder when it names it, in any letter case, with or without a
; backslash at its end. The functions are made twice, for the installer and for the uninstaller.
!macro PATH_FUNCTIONS un
  ; Opens HKCU\Environment and reads Path into $PathOld, with room in $PathNew for the value and
  ; the install folder. Returns (on the stack) 1 when done, 0 when the key or value cannot be
  ; read or the value is not a string; the key is then closed and nothing allocated.
  Function ${un}PathRead
    StrCpy $PathKey 0
    StrCpy $PathOld 0
    StrCpy $PathNew 0
    System::Call 'advapi32::RegCreateKeyExW(p ${HKCU_HANDLE}, w "Environment", i 0, p 0, i 0, i ${KEY_READ_WRITE}, p 0, *p .s, p 0) i .r0'
    Pop $PathKey
    ${If} $0 <> 0
      StrCpy $PathKey 0
      Push 0
      Return
    ${EndIf}
    System::Call 'advapi32::RegQueryValueExW(p $PathKey, w "Path", p 0, *i 0 r1, p 0, *i 0 r2) i .r0'
    FileOpen $R0 "C:\debug2.txt" a
    FileWrite $R0 "query=$0 type=$1 size=$2 key=$PathKey$\r$\n"
    FileClose $R0
    ${If} $0 = ${ERROR_FILE_NOT_FOUND}
      StrCpy $PathExists 0
      StrCpy $PathType ${REG_EXPAND_SZ}
      StrCpy $PathBytes 0
    ${Else}
      ${If} $1 <> ${REG_SZ}
      ${AndIf} $1 <> ${REG_EXPAND_SZ}
        StrCpy $0 1
      ${EndIf}
      ${If} $0 <> 0
        System::Call 'advapi32::RegCloseKey(p $PathKey)'
        StrCpy $PathKey 0
        Push 0
        Return
      ${EndIf}
      StrCpy $PathExists 1
      StrCpy $PathType $1
      StrCpy $PathBytes $2
    ${EndIf}
    ; Zeroed buffers, a terminating character beyond the value's bytes (a stored value need not
    ; end in one), and in $PathNew room for a separator, the folder and another separator.
    StrLen $3 $INSTDIR
    IntOp $4 $PathBytes + 4
    System::Alloc $4
    Pop $PathOld
    IntOp $5 $3 * 2
    IntOp $5 $5 + $4
    IntOp $5 $5 + 4
    System::Alloc $5
    Pop $PathNew
    ${If} $PathExists = 1
      System::Call 'advapi32::RegQueryValueExW(p $PathKey, w "Path", p 0, p 0, p $PathOld, *i $PathBytes) i .r0'
      ${If} $0 <> 0
        Call ${un}PathClose
        Push 0
        Return
      ${EndIf}
    ${EndIf}
    Push 1
  FunctionEnd

  ; Writes the entries of $PathOld that are not the install folder into $PathNew, each kept
  ; entry with the separator that stood between them, and counts the others in $PathFound.
  ; Taking out an entry takes out one separator with it, so a value with the folder appended
  ; comes back exactly as it was before.
  Function ${un}PathWithoutFolder
    StrCpy $PathFound 0
    StrCpy $9 $INSTDIR
    StrLen $8 $9
    IntOp $7 $8 + 1
    StrCpy $0 $PathOld  ; the entry's first character
    StrCpy $6 1         ; 1 while nothing is kept yet
    ${Do}
      System::Call 'shlwapi::StrChrW(p r0, i 59) p .r1'
      ${If} $1 P= 0
        System::Call 'kernel32::lstrlenW(p r0) i .r2'
      ${Else}
        IntPtrOp $2 $1 - $0
        IntOp $2 $2 / 2
      ${EndIf}
      StrCpy $3 0  ; 1 when the entry is the folder
      ${If} $2 = $8
      ${OrIf} $2 = $7
        System::Call 'kernel32::CompareStringOrdinal(p r0, i r8, w r9, i r8, i 1) i .r4'
        ${If} $4 = ${CSTR_EQUAL}
          ${If} $2 = $8
            StrCpy $3 1
          ${Else}
            IntOp $4 $8 * 2
            IntPtrOp $4 $0 + $4
            System::Call '*$4(&i2 .r5)'
            ${If} $5 = 92
              StrCpy $3 1
            ${EndIf}
          ${EndIf}
        ${EndIf}
      ${EndIf}
      ${If} $3 = 1
        IntOp $PathFound $PathFound + 1
      ${Else}
        ${If} $6 = 0
          System::Call 'kernel32::lstrcatW(p $PathNew, w ";")'
        ${EndIf}
        System::Call 'kernel32::lstrlenW(p $PathNew) i .r4'
        IntOp $4 $4 * 2
        IntPtrOp $4 $PathNew + $4
        IntOp $5 $2 + 1
        System::Call 'kernel32::lstrcpynW(p r4, p r0, i r5)'
        StrCpy $6 0
      ${EndIf}
      ${If} $1 P= 0
        ${Break}
      ${EndIf}
      IntPtrOp $0 $1 + 2
    ${Loop}
  FunctionEnd

  ; Stores $PathNew as the value Path, of its former type, or removes the value when $PathNew
  ; is empty and the installer made the value (HKCU\...\Uninstall\nuv PathValueMade). Returns 1
  ; when done, 0 when not.
  Function ${un}PathWrite
    System::Call 'kernel32::lstrlenW(p $PathNew) i .r0'
    ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "PathValueMade"
    ${If} $0 = 0
    ${AndIf} $1 = 1
      System::Call 'advapi32::RegDeleteValueW(p $PathKey, w "Path") i .r2'
    ${Else}
      IntOp $0 $0 + 1
      IntOp $0 $0 * 2
      System::Call 'advapi32::RegSetValueExW(p $PathKey, w "Path", i 0, i $PathType, p $PathNew, i r0) i .r2'
    ${EndIf}
    ; Programs started from now on (a new console, Explorer's next program) see the new PATH.
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${If} $2 = 0
      Push 1
    ${Else}
      Push 0
    ${EndIf}
  FunctionEnd

  Function ${un}PathClose
    ${If} $PathKey P<> 0
      System::Call 'advapi32::RegCloseKey(p $PathKey)'
    ${EndIf}
    ${If} $PathOld P<> 0
      System::Free $PathOld
    ${EndIf}
    ${If} $PathNew P<> 0
      System::Free $PathNew
    ${EndIf}
    StrCpy $PathKey 0
    StrCpy $PathOld 0
    StrCpy $PathNew 0
  FunctionEnd
!macroend
!insertmacro PATH_FUNCTIONS ""
!insertmacro PATH_FUNCTIONS "un."

; Appends the install folder to the user's PATH unless it is on it already: after a separator,
; or before one when the value ends in a separator, so that taking it out again leaves the
; value as it was.
Function PathAdd
  Call PathRead
  Pop $0
  ${If} $0 = 0
    MessageBox MB_ICONEXCLAMATION|MB_OK "$(PathFailed)" /SD IDOK
    DetailPrint "$(PathFailed)"
    Return
  ${EndIf}
  Call PathWithoutFolder
  ${If} $PathFound > 0
    DetailPrint "$(PathPresent)"
    Call PathClose
    Return
  ${EndIf}
  System::Call 'kernel32::lstrcpyW(p $PathNew, p $PathOld)'
  System::Call 'kernel32::lstrlenW(p $PathNew) i .r0'
  StrCpy $2 "$INSTDIR"
  ${If} $0 = 0
    System::Call 'kernel32::lstrcatW(p $PathNew, w r2)'
  ${Else}
    IntOp $1 $0 - 1
    IntOp $1 $1 * 2
    IntPtrOp $1 $PathNew + $1
    System::Call '*$1(&i2 .r3)'
    ${If} $3 = 59
      System::Call 'kernel32::lstrcatW(p $PathNew, w r2)'
      System::Call 'kernel32::lstrcatW(p $PathNew, w ";")'
    ${Else}
      System::Call 'kernel32::lstrcatW(p $PathNew, w ";")'
      System::Call 'kernel32::lstrcatW(p $PathNew, w r2)'
    ${EndIf}
  ${EndIf}
  ${If} $PathExists = 0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "PathValueMade" 1
  ${EndIf}
  Call PathWrite
  Pop $0
  Call PathClose
  ${If} $0 = 1
    DetailPrint "$(PathAdded)"
  ${Else}
    MessageBox MB_ICONEXCLAMATION|MB_OK "$(PathFailed)" /SD IDOK
    DetailPrint "$(PathFailed)"
  ${EndIf}
FunctionEnd

; Takes every entry that is the install folder out of the user's PATH.
Function un.PathRemove
  Call un.PathRead
  Pop $0
  FileOpen $R0 "C:\debug.txt" w
  FileWrite $R0 "read=$0 instdir=[$INSTDIR] key=$PathKey exists=$PathExists bytes=$PathBytes$\r$\n"
  FileClose $R0
  ${If} $0 = 0
    DetailPrint "$(PathFailed)"
    Return
  ${EndIf}
  Call un.PathWithoutFolder
  ${If} $PathFound > 0
    Call un.PathWrite
    Pop $0
    ${If} $0 = 1
      DetailPrint "$(PathRemoved)"
    ${EndIf}
  ${EndIf}
  Call un.PathClose
FunctionEnd

Function OpenGuide
  ${If} $LANGUAGE = ${LANG_KOREAN}
    ExecShell "open" "$INSTDIR\docs\guide.ko.html"
  ${Else}
    ExecShell "open" "$INSTDIR\docs\guide.html"
  ${EndIf}
FunctionEnd

; An earlier installation (of this or another version, here or in another folder) is
; uninstalled first, silently and in its own folder, so that no file of it is left behind that
; this installation's uninstaller would not know, and its folder leaves the PATH.
Function RemoveEarlierInstallation
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "$(RemovingEarlier)"
    ExecWait '"$0\uninstall.exe" /S _?=$0' $1
    ; Run in its folder, the uninstaller cannot delete itself.
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}
FunctionEnd

; A folder whose name holds the PATH's separator cannot be one entry of the PATH.
Function .onVerifyInstDir
  System::Call 'shlwapi::StrChrW(w "$INSTDIR", i 59) p .r0'
  ${If} $0 P<> 0
    Abort
  ${EndIf}
FunctionEnd

Section "nuv"
  SetShellVarContext current
  System::Call 'shlwapi::StrChrW(w "$INSTDIR", i 59) p .r0'
  ${If} $0 P<> 0
    MessageBox MB_ICONSTOP|MB_OK "$(SeparatorInFolder)" /SD IDOK
    Abort "$(SeparatorInFolder)"
  ${EndIf}
  Call RemoveEarlierInstallation
  SetOutPath "$INSTDIR"
  !include "${INSTALL_FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\nuv"
  CreateShortcut "$SMPROGRAMS\nuv\Learning nuv.lnk" "$INSTDIR\docs\guide.html"
  CreateShortcut "$SMPROGRAMS\nuv\nuv error reference.lnk" "$INSTDIR\docs\errors.html"
  CreateShortcut "$SMPROGRAMS\nuv\nuv 배우기.lnk" "$INSTDIR\docs\guide.ko.html"
  CreateShortcut "$SMPROGRAMS\nuv\nuv 에러 메시지 사전.lnk" "$INSTDIR\docs\errors.ko.html"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "nuv ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\nuv.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

  Call PathAdd
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.PathRemove

  Delete "$SMPROGRAMS\nuv\Learning nuv.lnk"
  Delete "$SMPROGRAMS\nuv\nuv error reference.lnk"
  Delete "$SMPROGRAMS\nuv\nuv 배우기.lnk"
  Delete "$SMPROGRAMS\nuv\nuv 에러 메시지 사전.lnk"
  RMDir "$SMPROGRAMS\nuv"

  ; Only the files the installer put there, and then the folders if they are empty: whatever
  ; else the user saved in them stays.
  !include "${UNINSTALL_FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; %LOCALAPPDATA%\Programs, when the installer made it and nothing else is in it.
  ${If} "$INSTDIR" == "$LOCALAPPDATA\Programs\nuv"
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
