#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked into a scratch root, its
# programs run from there, its menu entries and metainfo validated, its manual
# and bash completion compared with what t17k --help says.
# Usage: package_install_test.sh BUILD_DIR SOURCE_DIR VERSION
# Exits 77 (skipped) when build/package holds no package of this build yet.
set -uo pipefail
build="$(realpath "$1")"
source="$(realpath "$2")"
version="$3"
deb="$(ls "$build"/package/sorvel-t17k_"$version"_*.deb 2>/dev/null | head -n1)"

if [ -z "$deb" ]; then
  echo "SKIP: no package in $build/package; make it with: bash scripts/package.sh"
  exit 77
fi
for program in "$build"/programmer/P_T17K "$build"/tuner/P_T17K_Opt "$build"/cli/t17k; do
  if [ "$program" -nt "$deb" ]; then
    echo "SKIP: $deb is older than $program; make it again with: bash scripts/package.sh"
    exit 77
  fi
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

scratch="$(mktemp -d)"
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
root="$scratch/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x $deb"; exit 1; }
bin="$root/usr/bin"
share="$root/usr/share"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

# ---- the installed command line -----------------------------------------
for program in P_T17K P_T17K_Opt t17k t17k-station; do
  [ -x "$bin/$program" ] || fail "$program is not installed in usr/bin"
done
help="$("$bin/t17k" --help)" && pass "t17k --help" || fail "t17k --help exits $?"
commands="$(printf '%s\n' "$help" | awk '/^  [a-z]/ { print $1 }')"
[ -n "$commands" ] || fail "t17k --help lists no commands"
check="$("$bin/t17k" check "$share/sorvel-t17k/samples/T17K_12.ini" 2>&1)"
if [ $? -eq 0 ] && [ "$check" = "Все данные введены верно." ]; then pass "t17k check on the sample plan"
else fail "t17k check on the sample plan said: $check"; fi

# ---- manual pages and completion say what --help says ----------------------
for page in t17k t17k-station P_T17K P_T17K_Opt; do
  [ -f "$share/man/man1/$page.1.gz" ] || fail "manual page $page.1.gz missing"
done
manual="$(zcat "$share/man/man1/t17k.1.gz" | MANWIDTH=200 man -l -Tutf8 - 2>/dev/null | col -b)"
for command in $commands; do
  printf '%s\n' "$manual" | grep -qE "^ +$command( |$)" || fail "t17k(1) does not describe the command $command"
  for option in $("$bin/t17k" "$command" --help 2>&1 | grep -oE -- '(^|[^[:alnum:]-])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u); do
    printf '%s\n' "$manual" | grep -qF -- "$option" || fail "t17k(1) does not mention $command's option $option"
  done
done
pass "t17k(1) covers: $(echo $commands)"
station_manual="$(zcat "$share/man/man1/t17k-station.1.gz" | MANWIDTH=200 man -l -Tutf8 - 2>/dev/null | col -b)"
station_help="$("$bin/t17k-station" --help 2>&1)"
faults="$(printf '%s\n' "$station_help" | sed -n 's/.*\[--fault \(.*\)\]\.\.\..*/\1/p' | tr '|' '\n' | sed 's/[=[].*//')"
for option in $(printf '%s\n' "$station_help" | grep -oE -- '--[a-z][a-z-]*' | sort -u) $faults; do
  printf '%s\n' "$station_manual" | grep -qF -- "$option" || fail "t17k-station(1) does not mention $option"
done
completed="$(PATH="$bin:$PATH" bash -c '
  source "$1"
  COMP_WORDS=(t17k ""); COMP_CWORD=1; _t17k; printf "%s\n" "${COMPREPLY[@]}"' _ \
  "$share/bash-completion/completions/t17k" | grep -v '^-' | sort)"
[ "$completed" = "$(printf '%s\n' $commands | sort)" ] && pass "bash completion offers the commands" ||
  fail "bash completion offers [$completed], t17k --help lists [$commands]"

# ---- desktop entries, icons, metainfo --------------------------------------
for id in ru.sorvel.t17k.Programmer ru.sorvel.t17k.Tuner; do
  entry="$share/applications/$id.desktop"
  desktop-file-validate "$entry" && pass "$id.desktop valid" || fail "desktop-file-validate $id.desktop"
  exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
  [ -x "$bin/$exec" ] || fail "$id.desktop starts $exec, which the package lacks"
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  for size in scalable/apps/$icon.svg 16x16/apps/$icon.png 48x48/apps/$icon.png 256x256/apps/$icon.png; do
    [ -s "$share/icons/hicolor/$size" ] || fail "icon $size missing"
  done
done
for id in ru.sorvel.t17k.Programmer ru.sorvel.t17k.Tuner; do
  metainfo="$share/metainfo/$id.metainfo.xml"
  appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null &&
    pass "$id metainfo valid" || fail "appstreamcli validate: $(appstreamcli validate --no-net --pedantic "$metainfo")"
  grep -qF "<release version=\"$version\"" "$metainfo" || fail "$id metainfo's release is not $version"
done
[ -s "$share/sorvel-t17k/guide/guide.html" ] || fail "the user guide is not installed"
[ -s "$share/sorvel-t17k/samples/T17K_12.ini" ] || fail "the sample plan is not installed"

# ---- what the windows need at run time is declared ------------------------
# (the fonts the layout is measured in and Qt's dialogs use, Qt's Russian
# catalogs, the icon theme the menus fall back to)
depends="$(dpkg-deb -f "$deb" Depends)"
for need in fonts-liberation2 fonts-dejavu-core qt6-translations-l10n adwaita-icon-theme xdg-utils libqt6sql6-sqlite; do
  printf '%s\n' "$depends" | tr ',' '\n' | grep -qE "^ *$need( |$)" || fail "the package does not depend on $need"
done
dpkg-deb -f "$deb" Suggests | grep -qw libqt6sql6-psql || fail "the package does not suggest libqt6sql6-psql"
dpkg-deb -f "$deb" Recommends | grep -qw libreoffice-calc-nogui || fail "the package does not recommend LibreOffice Calc"

# ---- one version everywhere, no build folder in the programs ---------------
for page in t17k t17k-station P_T17K P_T17K_Opt; do
  zcat "$share/man/man1/$page.1.gz" | grep -qE "^\.TH [^ ]+ 1 \"[0-9-]+\" \"sorvel-t17k $version\"" ||
    fail "$page(1)'s heading does not name sorvel-t17k $version"
done
[ "$("$bin/t17k" --version)" = "t17k $version" ] || fail "t17k --version says $("$bin/t17k" --version)"
for program in P_T17K P_T17K_Opt t17k t17k-station; do
  strings -a "$bin/$program" | grep -qF -e "$source" -e "$build" &&
    fail "$program holds the build folder: $(strings -a "$bin/$program" | grep -F -e "$source" -e "$build" | head -n3)"
done

# ---- both window programs start, show their windows, and F1 opens the guide --
# The desktop's browser is stood in for by an xdg-open that notes what it got.
mkdir -p "$scratch/desktop"
cat > "$scratch/desktop/xdg-open" <<OPEN
#!/bin/sh
printf '%s\n' "\$1" >> "$scratch/opened"
OPEN
chmod +x "$scratch/desktop/xdg-open"
guide="$(realpath "$share/sorvel-t17k/guide/guide.html")"
# Xvfb picks a free display itself (the machine may run others). -noreset: an
# X server resets when its last client leaves and refuses the clients that
# connect meanwhile, the next program among them.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 600); do [ -s "$scratch/display" ] && break; sleep 0.1; done
display=":$(cat "$scratch/display")"
for program in P_T17K P_T17K_Opt; do
  rm -f "$scratch/opened"
  DISPLAY="$display" QT_QPA_PLATFORM=xcb PATH="$scratch/desktop:$PATH" "$bin/$program" >"$scratch/$program.log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 600); do
    window="$(DISPLAY="$display" xdotool search --onlyvisible --class "^$program\$" 2>/dev/null | head -n1)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$window" ]; then
    pass "$program shows its window \"$(DISPLAY="$display" xdotool getwindowname "$window")\""
    mkdir -p "$build/packaging-test"
    DISPLAY="$display" import -window root "$build/packaging-test/$program.png" 2>/dev/null
    DISPLAY="$display" xdotool windowfocus "$window" key F1
    for _ in $(seq 600); do [ -s "$scratch/opened" ] && break; sleep 0.1; done
    opened="$(cat "$scratch/opened" 2>/dev/null)"
    [ "$opened" = "$guide" ] && pass "F1 in $program opens the installed guide" ||
      fail "F1 in $program opened [$opened], not $guide"
  else
    fail "$program showed no window: $(cat "$scratch/$program.log")"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done

[ "$failures" -eq 0 ] && echo "all checks passed" || echo "$failures check(s) failed"
[ "$failures" -eq 0 ]
