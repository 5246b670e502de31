# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged install tree of each package, before it is
# packed, so that every package, and whatever a later install rule adds to it, comes out alike:
# - modes as a package needs them whatever the umask of the one who packs: folders and programs
#   rwxr-xr-x, other files rw-r--r-- (CMake's default folder permissions give way to the umask
#   when it makes a folder);
# - every program, an ELF or PE file, stripped of its symbols and the compiler's notes, as
#   Debian's packaging tools strip them. CPACK_NUV_STRIP is the build's strip for its target.
set(stage "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT IS_DIRECTORY "${stage}")
  message(FATAL_ERROR "staged_tree.cmake: no staged tree at ${stage}")
endif()
if(NOT CPACK_NUV_STRIP)
  message(FATAL_ERROR "staged_tree.cmake: no strip program for the build's target (CMAKE_STRIP)")
endif()

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${stage}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46" OR magic MATCHES "^4d5a")
    execute_process(COMMAND "${CPACK_NUV_STRIP}" --strip-all --remove-section=.comment
        --remove-section=.note "${file}"
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "staged_tree.cmake: ${CPACK_NUV_STRIP} failed on ${file}")
    endif()
  endif()
endforeach()

# find's tests tell programs (any execute bit) from other files, which CMake cannot.
foreach(modes "-type;d;-exec;chmod;755" "-type;f;-perm;/111;-exec;chmod;755" "-type;f;!;-perm;/111;-exec;chmod;644")
  execute_process(COMMAND find "${stage}" ${modes} {} + RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "staged_tree.cmake: setting the modes of ${stage} failed")
  endif()
endforeach()
