# The Windows build (x86-64, MinGW-w64, cross-built on Debian by scripts/build-windows.sh with the
# toolchain file beside this one): the workstation, the stand-in and, with TARVELO_WINDOWS_TESTS, the
# tests that run under Wine. Nothing of X11, D-Bus, gsettings or QtKeychain is built here.
option(TARVELO_WINDOWS_TESTS "Build the tests that run under Wine" OFF)
set(TARVELO_WIN_QT_DIR "" CACHE PATH "The Windows Qt (its prefix)")
if(NOT TARVELO_WIN_QT_DIR OR NOT EXISTS ${TARVELO_WIN_QT_DIR}/lib/cmake/Qt6/Qt6Config.cmake)
  message(FATAL_ERROR "TARVELO_WIN_QT_DIR must name the Windows Qt: run scripts/build-windows.sh")
endif()
list(PREPEND CMAKE_PREFIX_PATH ${TARVELO_WIN_QT_DIR})
set(_qt_components Core Gui Widgets Network)
if(TARVELO_WINDOWS_TESTS)
  list(APPEND _qt_components Test)
endif()
find_package(Qt6 6.4 REQUIRED COMPONENTS ${_qt_components})
set(TARVELO_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# nlohmann-json is header-only: Debian's copy, put where the cross compiler may look (never the
# whole of /usr/include, whose C library headers are Linux's).
set(_json_include ${CMAKE_BINARY_DIR}/third-party/include)
if(NOT EXISTS ${_json_include}/nlohmann/json.hpp)
  file(COPY /usr/include/nlohmann DESTINATION ${_json_include})
endif()
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${_json_include})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# GoogleTest from Debian's sources, with the same toolchain.
if(TARVELO_WINDOWS_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# The GCC and C++ run-times are DLLs beside the programs (the Qt DLLs use them; two copies of
# libstdc++ in one process would not share exceptions).
set(TARVELO_MINGW_RUNTIME_DIRS /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
set(TARVELO_WIN_QT_COMPONENTS ${_qt_components})

# After the targets that both systems build: the Windows folder, the tests that run under Wine
# (with TARVELO_WINDOWS_TESTS) and the unity builds' exceptions.
function(tarvelo_windows_targets)
  include(${PROJECT_SOURCE_DIR}/cmake/WindowsPackage.cmake)
  if(TARVELO_WINDOWS_TESTS)
    add_subdirectory(tests/windows)
  endif()
  tarvelo_apply_unity_skips(app host standin)
endfunction()
