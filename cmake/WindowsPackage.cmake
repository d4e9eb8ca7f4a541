# The folder that runs when copied to a Windows 10 PC (build-windows/tarvelo-windows/) and its zip:
# tarvelo.exe with data/ (app.dll, platform.dll, the assets with the fonts a PC may lack, and
# icudtl.dat), the stand-in with its sample data and start-with-standin.cmd, the Qt and MinGW DLLs
# and the Qt plug-ins.
set(_package_dir ${CMAKE_BINARY_DIR}/tarvelo-windows)
set(_fonts
  /usr/share/fonts/truetype/noto/NotoSansArabicUI-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoSansArabicUI-Bold.ttf
  /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf)
set(_qt_plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qschannelbackend.dll
    tls/qcertonlybackend.dll)
set(_mingw_dlls)
foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  find_file(TARVELO_MINGW_${_dll} ${_dll} PATHS ${TARVELO_MINGW_RUNTIME_DIRS} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TARVELO_MINGW_${_dll})
    message(FATAL_ERROR "MinGW run-time ${_dll} not found in ${TARVELO_MINGW_RUNTIME_DIRS}")
  endif()
  list(APPEND _mingw_dlls ${TARVELO_MINGW_${_dll}})
endforeach()
set(_qt_dlls)
foreach(_c Core Gui Widgets Network)
  list(APPEND _qt_dlls ${TARVELO_WIN_QT_DIR}/bin/Qt6${_c}.dll)
endforeach()
set(TARVELO_WINDOWS_RUNTIME_DLLS ${_qt_dlls} ${_mingw_dlls})

add_custom_target(tarvelo-windows-package
  COMMAND ${CMAKE_COMMAND}
    -DPACKAGE_DIR=${_package_dir}
    -DBIN_DIR=${TARVELO_BIN_DIR}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DQT_DIR=${TARVELO_WIN_QT_DIR}
    "-DQT_PLUGINS=${_qt_plugins}"
    "-DRUNTIME_DLLS=${TARVELO_WINDOWS_RUNTIME_DLLS}"
    "-DFONTS=${_fonts}"
    -DSTRIP=${CMAKE_STRIP}
    -P ${PROJECT_SOURCE_DIR}/cmake/WindowsPackageFiles.cmake
  DEPENDS tarvelo app platform tarvelo-standin
  COMMENT "The Windows folder and its zip"
  VERBATIM)
