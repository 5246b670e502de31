# The release packages, made by CPack from the install rules; tools/release.sh makes them all.
# A Linux build gives nuv-VERSION-linux-x86_64.tar.gz and the Debian package nuv_VERSION_amd64.deb,
# the Windows cross build nuv-VERSION-windows-x64.zip and the installer
# nuv-VERSION-windows-x64-setup.exe (packaging/windows/). Name and version are the project's.
set(NUV_MAINTAINER "nuv maintainers <maintainers@users.noreply.c-seed-aacc5299.example>"
  CACHE STRING "The maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT ${NUV_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "console interpreter of a small teaching language (English and Korean)")
# Lines of at most 80 characters, as the Debian package's description needs them.
set(CPACK_PACKAGE_DESCRIPTION [[
nuv runs programs written in a small language made for learning to program:
programs are indented by four spaces per level, read almost like English, and
every mistake is reported with its file and line in plain words. The English
edition is nuv; the Korean edition, nuv-ko, gives its messages in Korean. The
package holds both, their manual pages, the guide and the error reference in
both languages, and example programs.]])
# Every package has the same modes whatever the umask, and stripped programs, whichever install
# rule put them there.
set(CPACK_PRE_BUILD_SCRIPTS ${NUV_ROOT}/packaging/staged_tree.cmake)
set(CPACK_NUV_STRIP ${CMAKE_STRIP})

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
  set(CPACK_GENERATOR ZIP External)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # The installer is made from the same staged install tree by makensis (Debian's nsis), run by
  # CPack's External generator.
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${NUV_ROOT}/packaging/windows/installer.cmake)
  set(CPACK_NUV_NSIS_SCRIPT ${NUV_ROOT}/packaging/windows/nuv.nsi)
  set(CPACK_NUV_PUBLISHER "nuv maintainers")
else()
  set(CPACK_GENERATOR TGZ DEB)
  # The Debian package keeps its conventional name; its dependencies (libc6, libstdc++6, ...) and
  # their least versions are read from the programs by dpkg-shlibdeps.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
