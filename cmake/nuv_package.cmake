# The release packages, made by CPack from the install rules; tools/release.sh makes them all.
# A Linux build gives nuv-VERSION-linux-x86_64.tar.gz and the Debian package nuv_VERSION_amd64.deb,
# the Windows cross build nuv-VERSION-windows-x64.zip. Name and version are the project's.
set(NUV_MAINTAINER "nuv maintainers <maintainers@users.noreply.c-seed-aacc5299.example>"
  CACHE STRING "The maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT ${NUV_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "console interpreter for a small teaching language, in English and Korean editions")

# The system part of the file names: linux-x86_64, and windows-x64 as Windows calls that machine.
string(TOLOWER "${CMAKE_SYSTEM_NAME}" NUV_PACKAGE_SYSTEM)
set(NUV_PACKAGE_ARCH ${CMAKE_SYSTEM_PROCESSOR})
if(WIN32 AND NUV_PACKAGE_ARCH MATCHES "^(x86_64|AMD64)$")
  set(NUV_PACKAGE_ARCH x64)
endif()
set(CPACK_SYSTEM_NAME ${NUV_PACKAGE_SYSTEM}-${NUV_PACKAGE_ARCH})

if(WIN32)
  # The zip holds the files themselves, without a folder around them: unpacking it makes the one
  # folder a Windows user expects, with nuv.exe and nuv-ko.exe at its top.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR TGZ DEB)
  # The Debian package keeps its conventional name; its dependencies (libc6, libstdc++6, ...) and
  # their least versions are read from the programs by dpkg-shlibdeps.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
