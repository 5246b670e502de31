# Run by CPack's External generator (CPACK_EXTERNAL_PACKAGE_SCRIPT) once the Windows install tree
# is staged: makes the installer nuv-VERSION-windows-x64-setup.exe with makensis from
# packaging/windows/nuv.nsi. The installer takes every file of the install tree as it is staged,
# so a program or document added to the install rules is in it without a change here: the lists
# of files to install and to remove are written from the staged tree.
# Also run on its own (cmake -P, with the CPACK_ variables given), as the installer test makes an
# earlier version's installer.
cmake_policy(VERSION 3.25)
find_program(NUV_MAKENSIS makensis)
if(NOT NUV_MAKENSIS)
  message(FATAL_ERROR "The Windows installer is made with makensis (on Debian: apt-get install nsis)")
endif()

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(work "${CPACK_TOPLEVEL_DIRECTORY}/nsis")
set(installer "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-setup.exe")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

# A path of the install tree as NSIS reads it in a quoted string: $ doubled, backslashes.
function(nsis_path out path)
  string(REPLACE "$" "$$" path "${path}")
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/*")
list(REMOVE_ITEM folders ${files})
list(SORT files)
list(SORT folders)
if(NOT files)
  message(FATAL_ERROR "installer.cmake: nothing staged in ${stage}")
endif()
foreach(name uninstall.exe)
  if(name IN_LIST files)
    message(FATAL_ERROR "installer.cmake: the install tree holds ${name}, the uninstaller's name")
  endif()
endforeach()

set(install_lines "")
set(uninstall_lines "")
set(size 0)
set(current_folder "-")
foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder STREQUAL current_folder)
    nsis_path(target "${folder}")
    if(target STREQUAL "")
      string(APPEND install_lines "SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install_lines "SetOutPath \"$INSTDIR\\${target}\"\n")
    endif()
    set(current_folder "${folder}")
  endif()
  string(REPLACE "$" "$$" source "${stage}/${file}")
  string(APPEND install_lines "File \"${source}\"\n")
  nsis_path(target "${file}")
  string(APPEND uninstall_lines "Delete \"$INSTDIR\\${target}\"\n")
  file(SIZE "${stage}/${file}" bytes)
  math(EXPR size "${size} + ${bytes}")
endforeach()
# The folders, deepest first, each removed only when it is empty.
list(REVERSE folders)
foreach(folder IN LISTS folders)
  nsis_path(target "${folder}")
  string(APPEND uninstall_lines "RMDir \"$INSTDIR\\${target}\"\n")
endforeach()
file(WRITE "${work}/install_files.nsh" "${install_lines}")
file(WRITE "${work}/uninstall_files.nsh" "${uninstall_lines}")
math(EXPR size_kb "(${size} + 1023) / 1024")

execute_process(
  COMMAND "${NUV_MAKENSIS}" -V2 -INPUTCHARSET UTF8 -WX
    "-DVERSION=${CPACK_PACKAGE_VERSION}"
    "-DPUBLISHER=${CPACK_NUV_PUBLISHER}"
    "-DOUTFILE=${installer}"
    "-DINSTALL_FILES=${work}/install_files.nsh"
    "-DUNINSTALL_FILES=${work}/uninstall_files.nsh"
    "-DSIZE_KB=${size_kb}"
    "${CPACK_NUV_NSIS_SCRIPT}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "makensis failed (${result}) on ${CPACK_NUV_NSIS_SCRIPT}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${installer}")
