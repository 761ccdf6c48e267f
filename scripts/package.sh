#!/usr/bin/env bash
# Builds the Debian source and binary packages of sorvel-t17k with
# dpkg-buildpackage into build/package/ (or $T17K_BUILD_DIR/package) and
# checks them: lintian (pedantic, no error, warning or unexplained remark),
# hardening-check on every program, and no build folder inside them.
#
#   scripts/package.sh              the packages of this tree
#   scripts/package.sh --previous   the packages of the changelog's previous
#                                   entry (same tree), into package/previous/,
#                                   for the upgrade test of scripts/package-check.sh
#   scripts/package.sh --twice      builds a second time in another folder and
#                                   checks that both give the same files
#
# The packages are built from a copy of the tree (the files git knows, or all
# but build/ outside a git checkout), so the checkout gets no debian/ build
# files. The copy builds only the programs: the suite runs in CI on its own.
# The compiles go through ccache (scripts/compile-setup.sh): what
# scripts/build.sh or the previous version's package compiled with the same
# flags is not compiled again. With T17K_DEBUG_INFO=OFF (CI) the programs go
# without debug information, and there is no -dbgsym package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
root="$(pwd)"
build="$(realpath -m "${T17K_BUILD_DIR:-build}")"
source scripts/compile-setup.sh
mode="${1:-}"
case "$mode" in
  "" | --previous | --twice) ;;
  *) echo "usage: $0 [--previous | --twice]" >&2; exit 2 ;;
esac

# copy_tree DEST: the source tree as git knows it (working copy included).
copy_tree() {
  rm -rf "$1"
  mkdir -p "$1"
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
      tar -C "$root" --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -C "$1" -xf -
  else
    tar -C "$root" --exclude=./build --exclude='./build-*' -cf - . | tar -C "$1" -xf -
  fi
}

# (--twice compiles everything both times: a cached compile would hide what
# the folder changes)
compile_env=(env)
[ "$mode" != --twice ] && compile_env+=(PATH="$ccache_path$PATH")
build_options="parallel=$jobs"
[ "${T17K_DEBUG_INFO:-ON}" = OFF ] && build_options+=" noautodbgsym"

# drop_top_entry CHANGELOG: the changelog as it was before its top entry.
drop_top_entry() {
  awk 'done { print; next } /^ -- / { done = 1; getline; next }' "$1" >"$1.previous"
  mv "$1.previous" "$1"
}

# build_packages WORK OUT: dpkg-buildpackage in WORK/<name>-<version>, the
# results moved to OUT.
build_packages() {
  local work="$1" out="$2" version
  version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
  local tree="$work/sorvel-t17k-$version"
  copy_tree "$tree"
  if [ "$mode" = --previous ]; then
    drop_top_entry "$tree/debian/changelog"
    version="$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)"
  fi
  # Every file dated as the changelog entry, so that the source tarball does
  # not depend on when the tree was checked out or copied.
  find "$tree" -exec touch -h -d "@$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)" {} +
  (cd "$tree" && DEB_BUILD_OPTIONS="$build_options" "${compile_env[@]}" dpkg-buildpackage -us -uc \
    >"$work/build.log" 2>&1) || {
    tail -n 40 "$work/build.log" >&2
    echo "dpkg-buildpackage failed; all of it in $work/build.log" >&2
    exit 1
  }
  mkdir -p "$out"
  rm -f "$out"/sorvel-t17k*_"$version"*
  mv "$work"/sorvel-t17k*_"$version"* "$out"/
  rm -rf "$tree"
}

if [ "$mode" = --previous ]; then
  build_packages "$build/package/work-previous" "$build/package/previous"
  ls "$build"/package/previous/sorvel-t17k_*.deb
  exit 0
fi

build_packages "$build/package/work" "$build/package"
version="$(dpkg-parsechangelog -l debian/changelog -S Version)"
arch="$(dpkg-architecture -q DEB_HOST_ARCH)"
deb="$build/package/sorvel-t17k_${version}_$arch.deb"
changes="$build/package/sorvel-t17k_${version}_$arch.changes"

status=0
lintian --pedantic -I -E --fail-on error,warning,info "$changes" >"$build/package/lintian.txt" 2>&1 || status=$?
# (lintian's remark that it runs as root is no finding about the package)
grep -v '^running with root' "$build/package/lintian.txt" || true
[ "$status" -eq 0 ] || { echo "lintian has findings on $changes" >&2; exit 1; }

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for program in "$unpacked"/usr/bin/*; do
  # (Debian 12's C start files carry no control-flow marks: no program
  # passes that check there, Debian's own neither.)
  hardening-check --quiet --nocfprotection "$program" || { echo "hardening-check: $program" >&2; exit 1; }
  if strings -a "$program" | grep -qF -e "$root" -e "$build"; then
    echo "$(basename "$program") holds a build folder:" >&2
    strings -a "$program" | grep -F -e "$root" -e "$build" | head -n 5 >&2
    exit 1
  fi
done

if [ "$mode" = --twice ]; then
  # Another folder, another time: the same bytes.
  build_packages "$build/package/work-again" "$build/package/again"
  for file in "$build"/package/sorvel-t17k*_"$version"_"$arch".deb "$build/package/sorvel-t17k_$version.tar.xz"; do
    cmp "$file" "$build/package/again/$(basename "$file")" ||
      { echo "$(basename "$file") differs between two builds" >&2; exit 1; }
  done
  echo "two builds give the same packages"
fi
ls "$build"/package/sorvel-t17k*_"$version"*
