#!/usr/bin/env bash
# Configures and builds everything into build/ (or $T17K_BUILD_DIR), the
# programs with the flags of the Debian package (hardened; debug information
# unless T17K_DEBUG_INFO=OFF), so that the suite runs on the objects the
# package ships and scripts/package.sh takes them from ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${T17K_BUILD_DIR:-build}"
source scripts/compile-setup.sh
CXXFLAGS="" LDFLAGS=""
eval "$(make -s -f debian/rules buildflags)"
PATH="$ccache_path$PATH" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DT17K_DEBUG_INFO="${T17K_DEBUG_INFO:-ON}" >/dev/null
# (in debhelper's locale: ccache counts it, as it changes the compiler's words)
PATH="$ccache_path$PATH" LC_ALL=C.UTF-8 cmake --build "$build" -j "$jobs"
