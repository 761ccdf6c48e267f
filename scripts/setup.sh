#!/usr/bin/env bash
# Installs the Debian packages the programs, their tests and their documents need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build time
  qt6-base-dev qt6-serialport-dev qt6-base-dev-tools libqt6serialport6
  libgtest-dev libgmock-dev
  libzip-dev
  libqt6sql6-sqlite libqt6sql6-psql postgresql libsqlite3-dev
  qt6-charts-dev libqt6charts6 libqt6opengl6-dev
  python3 python3-docx python3-openpyxl
  libreoffice-writer-nogui libreoffice-calc-nogui
  xvfb xauth x11-apps imagemagick poppler-utils
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  xdg-utils adwaita-icon-theme
  qt6-translations-l10n
  lintian desktop-file-utils appstream python3-markdown x11-utils xdotool groff-base
  debhelper devscripts fakeroot debootstrap ccache
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
