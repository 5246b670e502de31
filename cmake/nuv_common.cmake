# What the native build (the root CMakeLists.txt) and the browser build (web/CMakeLists.txt)
# share: the language standard, an optimised build by default, the warnings (errors in CI, which
# sets CI=true, and wherever NUV_WERROR is switched on) and the sources of the interpreter core,
# NUV_CORE_SOURCES, which each build completes with its own platform file, and the sources of
# the checker, NUV_CHECK_SOURCES. NUV_ROOT is the project's root folder.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
# An optimised build unless told otherwise: the interpreter is a tight tree walk.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()

if(DEFINED ENV{CI})
  set(NUV_WERROR_DEFAULT ON)
else()
  set(NUV_WERROR_DEFAULT OFF)
endif()
option(NUV_WERROR "Treat build warnings as errors" ${NUV_WERROR_DEFAULT})
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wformat=2 -Wno-format-nonliteral)
if(NUV_WERROR)
  add_compile_options(-Werror)
endif()

# The core is every source of its layers' folders; the platform's, the catalogues' and the hosts'
# folders hold one source per system, edition or host, which each build chooses.
set(NUV_CORE_FOLDERS base memory front parse eval exec api)
set(NUV_CORE_SOURCES)
foreach(folder ${NUV_CORE_FOLDERS})
  file(GLOB folder_sources CONFIGURE_DEPENDS ${NUV_ROOT}/src/${folder}/*.cpp)
  list(APPEND NUV_CORE_SOURCES ${folder_sources})
endforeach()

# The checker (nuv-check) is its own folder over the core; only its programs link it.
file(GLOB NUV_CHECK_SOURCES CONFIGURE_DEPENDS ${NUV_ROOT}/src/check/*.cpp)
