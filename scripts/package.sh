#!/usr/bin/env bash
# Builds the Debian package sorvel-t17k into build/package/ (or
# $T17K_BUILD_DIR/package) and checks it with lintian. The package is packed
# by CPack's DEB generator from the built tree, so it costs no second compile;
# dpkg-shlibdeps computes its library dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build="${T17K_BUILD_DIR:-build}"
rm -f "$build"/package/sorvel-t17k_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
deb="$(ls "$build"/package/sorvel-t17k_*.deb)"
status=0
findings="$(lintian --fail-on error --display-info "$deb" 2>&1)" || status=$?
# (lintian's remark that it runs as root is no finding about the package)
printf '%s\n' "$findings" | grep -v '^running with root' || true
if [ "$status" -ne 0 ]; then
  echo "lintian found errors in $deb" >&2
  exit 1
fi
echo "$deb"
