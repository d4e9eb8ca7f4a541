#!/usr/bin/env bash
# Builds the workstation for Windows x86-64 from this checkout on Debian 12, with MinGW-w64.
#   scripts/build-windows.sh              the packages, the cross Qt, the cross build, the folder
#                                         build-windows/tarvelo-windows/ and its zip
#   scripts/build-windows.sh --qt-only    the packages and the cross Qt only
#   scripts/build-windows.sh --qt-check   exit 0 when the cross Qt is at hand (the cache, or a seed
#                                         whose checksum matches), else 1; nothing is installed
#   scripts/build-windows.sh --tests      also the test executables that run under Wine
# Qt's base modules for Windows are built once, into a version-named cache folder outside the
# checkout, and reused; a seed of exactly that build is unpacked instead when one is found.
#   TARVELO_WIN_QT_DIR     the cross Qt (${XDG_CACHE_HOME:-$HOME/.cache}/tarvelo/qt-<version>-mingw)
#   TARVELO_WIN_QT_SEED    the seed (<checkout>/../shared/cache/qt-<version>-mingw-x86_64.tar.xz);
#                          "none" builds Qt from Debian's source package even when a seed is there
#   TARVELO_WIN_QT_WORK    where Qt's source is unpacked and built (beside the cache folder)
#   TARVELO_WIN_BUILD_DIR  the workstation's build folder (<checkout>/build-windows)
#   TARVELO_JOBS           parallel jobs (all cores by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TARVELO_JOBS:-$(nproc 2>/dev/null || echo 2)}"
triplet=x86_64-w64-mingw32

mode=all
build_tests=OFF
for argument in "$@"; do
  case "$argument" in
    --qt-only) mode=qt ;;
    --qt-check) mode=check ;;
    --tests) build_tests=ON ;;
    *) echo "build-windows: unknown argument $argument" >&2; exit 2 ;;
  esac
done

# The cross build takes its host tools (moc, rcc, uic) from the installed Qt, so the Windows Qt is
# built from the same version's source.
qt_debian_version="$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)"
if [ -z "$qt_debian_version" ]; then
  "$root/scripts/install-deps.sh"
  qt_debian_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
fi
qt_version="${qt_debian_version%%+*}"
qt_version="${qt_version%%-*}"
cache_home="${XDG_CACHE_HOME:-$HOME/.cache}"
qt_dir="${TARVELO_WIN_QT_DIR:-$cache_home/tarvelo/qt-$qt_version-mingw}"
qt_seed="${TARVELO_WIN_QT_SEED:-$(realpath -m "$root/../shared/cache/qt-$qt_version-mingw-x86_64.tar.xz")}"
qt_work="${TARVELO_WIN_QT_WORK:-$qt_dir-work}"
# What the cache holds: a folder of another version or configuration is built again.
qt_stamp="qt $qt_version $triplet widgets-network-schannel-1"

qt_cache_ok() {
  [ -f "$qt_dir/tarvelo-qt.stamp" ] && [ "$(cat "$qt_dir/tarvelo-qt.stamp")" = "$qt_stamp" ] &&
    [ -f "$qt_dir/lib/cmake/Qt6/Qt6Config.cmake" ]
}

qt_seed_ok() {
  [ "$qt_seed" != none ] && [ -f "$qt_seed" ] && [ -f "$qt_seed.sha256" ] &&
    [ "$(sha256sum "$qt_seed" | cut -d' ' -f1)" = "$(cut -d' ' -f1 "$qt_seed.sha256")" ]
}

if [ "$mode" = check ]; then
  qt_cache_ok || qt_seed_ok
  exit
fi

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 wine ninja-build dpkg-dev xz-utils xvfb xauth x11-utils xdotool
)
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "build-windows: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
"$root/scripts/install-deps.sh"
install_packages "${packages[@]}"

# apt-get source needs deb-src entries: one per Debian deb stanza, same URIs, suites and key.
ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local sudo="" list=/etc/apt/sources.list.d/tarvelo-deb-src.sources
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "build-windows: adding the deb-src entries of Debian's archive ($list)"
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*deb/ && /URIs:[^\n]*debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done
    if [ -f /etc/apt/sources.list ]; then
      awk '$1 == "deb" && /debian/ {
             $1 = ""; n = split($0, w, " "); line = "Types: deb-src\nURIs: " w[1] "\nSuites: " w[2] "\nComponents:"
             for (i = 3; i <= n; i++) line = line " " w[i]; print line "\n" }' /etc/apt/sources.list
    fi
  } | $sudo tee "$list" >/dev/null
  $sudo apt-get update -qq
}

# The "+dfsg" source lacks the tablet headers that the Windows platform plug-in includes: Wine's
# LGPL copies serve, with the two macros of Wine's own build that they expect.
wintab_headers() {
  local include="$1" scratch="$qt_work/libwine-dev"
  mkdir -p "$include/wine-wintab" "$scratch"
  (cd "$scratch" && rm -f ./*.deb && apt-get download -qq libwine-dev && dpkg-deb -x ./*.deb x)
  cp "$scratch"/x/usr/include/wine/wine/windows/{wintab.h,pktdef.h} "$include/wine-wintab/"
  cat >"$include/wintab.h" <<'EOF'
/* Wine's wintab.h with the macros that Wine's own headers define. */
#ifndef TARVELO_WINTAB_H
#define TARVELO_WINTAB_H
#include <windows.h>
#ifndef WINELIB_NAME_AW
#ifdef UNICODE
#define WINELIB_NAME_AW(name) name##W
#else
#define WINELIB_NAME_AW(name) name##A
#endif
#endif
#ifndef DECL_WINELIB_TYPE_AW
#define DECL_WINELIB_TYPE_AW(type) typedef WINELIB_NAME_AW(type) type;
#endif
#ifndef API
#define API WINAPI
#endif
#include "wine-wintab/wintab.h"
#endif
EOF
  cat >"$include/pktdef.h" <<'EOF'
/* Wine's pktdef.h after the wintab.h it builds on. */
#include <wintab.h>
#include "wine-wintab/pktdef.h"
EOF
  # A syntax-only compile catches a missing macro before Qt's build gets there.
  printf '%s\n' '#include <windows.h>' '#include <wintab.h>' \
    '#define PACKETDATA (PK_X | PK_Y | PK_BUTTONS | PK_NORMAL_PRESSURE)' '#define PACKETMODE 0' \
    '#include <pktdef.h>' 'typedef UINT (API *InfoFunction)(UINT, UINT, LPVOID);' 'PACKET packet; LOGCONTEXT context;' |
    $triplet-g++-posix -fsyntax-only -DUNICODE -I"$include" -x c++ -
}

qt_build_from_source() {
  echo "build-windows: building Qt $qt_version for Windows from Debian's qt6-base source into $qt_dir"
  echo "build-windows: about 1,360 steps, 2.5 to 3.5 CPU hours; work folder $qt_work"
  ensure_deb_src
  rm -rf "$qt_work"
  mkdir -p "$qt_work/source"
  (cd "$qt_work/source" && apt-get source -qq "qt6-base=$qt_debian_version")
  local src
  src="$(find "$qt_work/source" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)"
  [ -n "$src" ] || { echo "build-windows: no qt6-base source was unpacked" >&2; exit 1; }
  wintab_headers "$qt_work/include"
  local prefix="$qt_dir.new"
  rm -rf "$prefix" "$qt_work/build"
  mkdir -p "$qt_work/build"
  (cd "$qt_work/build" && "$src/configure" -prefix "$prefix" -release -xplatform win32-g++ \
    -qt-host-path /usr -nomake examples -nomake tests -no-dbus -no-openssl -schannel \
    -opengl desktop -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype \
    -qt-doubleconversion -no-feature-sql -no-feature-printsupport \
    -no-feature-androiddeployqt -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCMAKE_CXX_FLAGS="-I$qt_work/include" \
    >"$qt_work/configure.log" 2>&1) || { tail -n 40 "$qt_work/configure.log" >&2; exit 1; }
  (cd "$qt_work/build" && ninja -j "$jobs" >"$qt_work/build.log" 2>&1 && ninja install >>"$qt_work/build.log" 2>&1) ||
    { grep -m 20 -B 2 -A 8 'error' "$qt_work/build.log" >&2 || tail -n 40 "$qt_work/build.log" >&2; exit 1; }
  # The libraries and plug-ins that the workstation ships lose their symbol tables (96 to 79 MB).
  find "$prefix" \( -name '*.dll' -o -name '*.exe' \) -exec $triplet-strip --strip-unneeded {} +
  echo "$qt_stamp" >"$prefix/tarvelo-qt.stamp"
  rm -rf "$qt_dir"
  mv "$prefix" "$qt_dir"
  # The source and build folders take about 2.5 GB; the log stays for a look.
  rm -rf "$qt_work/source" "$qt_work/build" "$qt_work/libwine-dev"
}

qt_unpack_seed() {
  echo "build-windows: unpacking the cross Qt from $qt_seed into $qt_dir"
  local scratch="$qt_dir.unpack"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  tar -xJf "$qt_seed" -C "$scratch"
  local top
  top="$(find "$scratch" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  [ -f "$top/lib/cmake/Qt6/Qt6Config.cmake" ] &&
    grep -q "\"$qt_version\"" "$top/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake" ||
    { echo "build-windows: the seed is not Qt $qt_version for Windows" >&2; rm -rf "$scratch"; return 1; }
  echo "$qt_stamp" >"$top/tarvelo-qt.stamp"
  rm -rf "$qt_dir"
  mkdir -p "$(dirname "$qt_dir")"
  mv "$top" "$qt_dir"
  rm -rf "$scratch"
}

if ! qt_cache_ok; then
  if ! { qt_seed_ok && qt_unpack_seed; }; then
    qt_build_from_source
  fi
fi
echo "build-windows: cross Qt $qt_version at $qt_dir"
[ "$mode" = qt ] && exit 0

# The workstation, cross-built from the same sources, optimised as Qt is (-O2: -O3 takes longer to
# compile for nothing a workstation shows).
build="${TARVELO_WIN_BUILD_DIR:-$root/build-windows}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DTARVELO_WIN_QT_DIR="$qt_dir" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DTARVELO_WINDOWS_TESTS="$build_tests" >/dev/null
cmake --build "$build" -j "$jobs"
cmake --build "$build" --target tarvelo-windows-package
