#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the workstation need.
# Quick when everything is already there: apt is only asked when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git ccache lld
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6
  qtkeychain-qt6-dev libsecret-1-0
  nlohmann-json3-dev libcpp-httplib-dev libqrencode-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  chromium poppler-utils zbar-tools
  xvfb xauth x11-utils libxcb1-dev openbox dbus dbus-x11 gnome-keyring libsecret-tools
  fonts-noto-core fonts-noto-ui-core fonts-noto-color-emoji fonts-dejavu-core
  cups-client xdg-utils desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
