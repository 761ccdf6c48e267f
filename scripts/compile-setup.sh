# Sourced by the scripts that compile: how many compiles at once, and ccache.
#
# jobs: T17K_JOBS, else two for each core this run may use (a compile waits
# now and then on the disk and the linker, and on a machine busy with other
# work the cores stay shared), no more than the memory holds at 1 GB a
# compile (the largest file takes half of that).
#
# T17K_DEBUG_INFO=OFF (CI): the package's flags without -g too, for
# scripts/build.sh and scripts/package.sh alike.
#
# ccache (build/ccache/): a source compiled again with the same flags is
# taken from the cache. CI's build compiles the programs with the Debian
# package's flags, so the package, and the previous version's package after
# it, compile only what differs. The trees' own paths do not count
# (CCACHE_BASEDIR: the package builds in a copy under build/package/), and
# -ffile-prefix-map leaves them out of the objects.
# shellcheck shell=bash

cores="$(nproc)"
memory_jobs=$(( $(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo) / 1048576 ))
jobs=$(( 2 * cores ))
[ "$memory_jobs" -lt "$jobs" ] && jobs=$memory_jobs
[ "$jobs" -ge 1 ] || jobs=1
jobs="${T17K_JOBS:-$jobs}"

if [ "${T17K_DEBUG_INFO:-ON}" = OFF ]; then export DEB_CXXFLAGS_STRIP=-g; fi

export CCACHE_DIR="${CCACHE_DIR:-$(realpath -m "${T17K_BUILD_DIR:-build}")/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-4G}"
# ccache's masquerading compilers, for cmake and dpkg-buildpackage alike
ccache_path=""
[ -d /usr/lib/ccache ] && ccache_path="/usr/lib/ccache:"
