#!/usr/bin/env bash
# Installs what is missing, builds, starts a virtual station on a pseudo-terminal
# and the channel programmer connected to it (COM1 and COM2 both lead to the
# station). `scripts/run.sh tuner` starts the service tuning tool instead.
# The programs get a configuration folder of their own under build/demo, so the
# user's real settings are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-programmer}"
bash scripts/setup.sh
bash scripts/build.sh
build="${T17K_BUILD_DIR:-build}"

demo="$PWD/$build/demo"
mkdir -p "$demo/config/sorvel-t17k"
export XDG_CONFIG_HOME="$demo/config"
link="$demo/station-tty"
options="$XDG_CONFIG_HOME/sorvel-t17k/V314Options.ini"
if [ ! -f "$options" ]; then
  printf '[All]\r\nPort=2\r\n[Ports]\r\nCOM1=%s\r\nCOM2=%s\r\n' "$link" "$link" > "$options"
fi

"$build/tools/virtual-station/t17k-station" --link "$link" --state "$demo/station.ini" &
station=$!
trap 'kill $station 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done

case "$program" in
  tuner) exe="$build/tuner/P_T17K_Opt" ;;
  *)     exe="$build/programmer/P_T17K" ;;
esac

if [ ! -x "$exe" ]; then
  echo "The window program is not built yet; checking the sample plan instead."
  "$build/cli/t17k" check docs/samples/T17K_12.ini
  "$build/cli/t17k" image docs/samples/T17K_12.ini
  exit 0
fi

echo "Virtual station on $link (state in $demo/station.ini)."
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under Xvfb (nothing will be visible)."
  xvfb-run -a "$exe"
  exit 0
fi
"$exe"
