# Run first when installing (install(SCRIPT) in the root CMakeLists.txt): makes each folder of
# NUV_INSTALL_FOLDERS (paths below the prefix) that does not exist yet, from the top down, with
# the default folder permissions (rwxr-xr-x). CMake makes the folders it installs into with the
# umask applied, so under "umask 077" a folder such as share/doc/nuv would be readable by its
# owner alone; folders that exist already are left as they are.
foreach(folder IN LISTS NUV_INSTALL_FOLDERS)
  set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
  set(missing)
  while(NOT EXISTS "${path}")
    list(PREPEND missing "${path}")
    get_filename_component(parent "${path}" DIRECTORY)
    if(parent STREQUAL path)
      break()
    endif()
    set(path "${parent}")
  endwhile()
  foreach(path IN LISTS missing)
    file(MAKE_DIRECTORY "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endforeach()
endforeach()
