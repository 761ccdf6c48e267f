#!/usr/bin/env bash
# The package on a clean Debian 12, as a workshop's administrator gets it: a
# minimal root (debootstrap --variant=minbase, from the Debian mirror this
# machine's apt uses), made once and kept in build/package-check/. Packages
# this machine's apt has already downloaded are taken from its cache
# (/var/cache/apt/archives, linked, not copied); apt checks each against the
# root's own package lists, and fetches the ones that differ.
#
#  1. Without Recommends: installed with only what it declares; t17k check on
#     the installed sample plan; the fonts and Qt's Russian catalogs there;
#     both windows under Xvfb as an ordinary user (not root, not in dialout),
#     F1's message where no browser is installed; screenshots into
#     build/package-check/screens/; apt-get purge leaves nothing.
#  2. With Recommends: the previous version (the changelog's previous entry,
#     built once by scripts/package.sh --previous) installed, upgraded to this
#     one, purged, nothing left.
#
# Needs root (debootstrap, chroot) and the packages of scripts/package.sh in
# build/package/ (made when missing). T17K_DEBIAN_MIRROR overrides the mirror.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "scripts/package-check.sh needs root (debootstrap, chroot)" >&2; exit 1; }
bash scripts/setup.sh
build="$(realpath -m "${T17K_BUILD_DIR:-build}")"
cache="$build/package-check"
arch="$(dpkg-architecture -q DEB_HOST_ARCH)"
version="$(dpkg-parsechangelog -S Version)"
previous="$(dpkg-parsechangelog -o1 -c1 -S Version)"
deb="$build/package/sorvel-t17k_${version}_$arch.deb"
old_deb="$build/package/previous/sorvel-t17k_${previous}_$arch.deb"
[ -f "$deb" ] || bash scripts/package.sh
[ -f "$old_deb" ] || bash scripts/package.sh --previous
mkdir -p "$cache/apt-archives" "$cache/screens"
# (hard links, where the cache is on the same file system; else apt fetches)
find /var/cache/apt/archives -maxdepth 1 -name '*.deb' -exec cp -ln -t "$cache/apt-archives" {} + 2>/dev/null || true

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# ---- the clean root, made once ---------------------------------------------
pristine="$cache/bookworm-minbase.tar"
if [ ! -f "$pristine" ]; then
  mirror="${T17K_DEBIAN_MIRROR:-$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -E '^(deb |URIs:)' |
    grep -oE 'https?://[^ ]+/debian/?( |$)' | grep -v security | head -n1 | tr -d ' ' || true)}"
  [ -n "$mirror" ] || { echo "no Debian mirror in /etc/apt/sources.list*; set T17K_DEBIAN_MIRROR" >&2; exit 1; }
  echo "making a minimal Debian 12 root from $mirror"
  made="$(mktemp -d "$cache/debootstrap.XXXXXX")"
  chmod 755 "$made"  # the root folder of the system, which every user walks through
  debootstrap --variant=minbase --cache-dir="$cache/apt-archives" bookworm "$made" "$mirror" \
    >"$cache/debootstrap.log" 2>&1 || { tail -n 20 "$cache/debootstrap.log" >&2; exit 1; }
  # A root that lives for one check: dpkg need not wait for the disk after
  # each file. The package lists are fetched once, here; each fresh copy
  # only asks the mirror whether they changed.
  echo force-unsafe-io >"$made/etc/dpkg/dpkg.cfg.d/unsafe-io"
  cp /etc/resolv.conf "$made/etc/resolv.conf" 2>/dev/null || true
  chroot "$made" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin apt-get update -qq >/dev/null
  tar -C "$made" -cf "$pristine.part" . && mv "$pristine.part" "$pristine"
  rm -rf "$made"
fi

root=""
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  close_root
}
close_root() {
  [ -n "$root" ] || return 0
  for mount in "$root/tmp/.X11-unix" "$root/var/cache/apt/archives" "$root/proc"; do
    mountpoint -q "$mount" && { umount "$mount" || umount -l "$mount"; }
    # (never remove through a mount: the sockets, the downloads, /proc)
    mountpoint -q "$mount" && { echo "still mounted: $mount; $root left as it is" >&2; root=""; return 1; }
  done
  rm -rf --one-file-system "$root"
  root=""
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# open_root: a fresh copy of the clean root, apt's downloads kept between runs.
open_root() {
  root="$(mktemp -d "$cache/root.XXXXXX")"
  tar -C "$root" -xf "$pristine"
  chmod 755 "$root"
  mount -t proc proc "$root/proc"
  mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives"
  # The X servers' sockets, for the windows started in the root.
  mkdir -p -m 1777 /tmp/.X11-unix "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  in_root apt-get update -qq >/dev/null
}
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
as_user() {
  chroot --userspec=workshop:workshop "$root" env -i PATH=/usr/bin:/bin HOME=/home/workshop LANG=C.UTF-8 "$@"
}
# install_package DEB APT-OPTIONS...: through apt, so that it fetches what the package declares.
install_package() {
  local deb="$1"
  shift
  cp "$deb" "$root/tmp/"
  in_root apt-get install -y -qq "$@" "/tmp/$(basename "$deb")" >"$cache/apt.log" 2>&1 ||
    { tail -n 20 "$cache/apt.log"; return 1; }
}
# purge_leaves_nothing: every file the package listed is gone, and nothing
# named after it is left outside the user's home.
purge_leaves_nothing() {
  in_root dpkg -L sorvel-t17k >"$cache/listed"
  in_root apt-get purge -y -qq sorvel-t17k >"$cache/apt.log" 2>&1 || { fail "apt-get purge"; return; }
  local left=""
  while read -r path; do
    [ -e "$root$path" ] || [ -L "$root$path" ] || continue
    # A folder stays where other files or another package keep it.
    [ -d "$root$path" ] && [ ! -L "$root$path" ] && [ -n "$(ls -A "$root$path")" ] && continue
    [ -d "$root$path" ] && in_root dpkg-query -S "$path" >/dev/null 2>&1 && continue
    left="$left $path"
  done <"$cache/listed"
  left="$left $(cd "$root" && find . -xdev \( -path ./home -o -path ./tmp -o -path ./proc \
    -o -path ./var/cache/apt/archives \) -prune -o \( -iname '*sorvel*' -o -iname '*t17k*' \) -print | tr '\n' ' ')"
  [ -z "${left// /}" ] && pass "apt-get purge leaves nothing of $(wc -l <"$cache/listed") paths" ||
    fail "apt-get purge left:$left"
}

# ---- 1. only what the package declares ------------------------------------
open_root
if install_package "$deb" --no-install-recommends; then
  pass "installed $(basename "$deb") without Recommends"
else
  fail "apt-get install --no-install-recommends $(basename "$deb")"
fi
in_root dpkg -s libreoffice-calc-nogui >/dev/null 2>&1 && fail "LibreOffice came without Recommends"
in_root useradd --create-home --shell /bin/sh workshop
in_root id -nG workshop | grep -qw dialout && fail "the user workshop is in dialout"

check="$(as_user t17k check /usr/share/sorvel-t17k/samples/T17K_12.ini 2>&1)" || true
[ "$check" = "Все данные введены верно." ] && pass "t17k check on the installed sample" ||
  fail "t17k check on the installed sample said: $check"
said="$(as_user t17k --version 2>&1)" || true
[ "$said" = "t17k $version" ] || fail "t17k --version says $said"
font="$(as_user fc-match -f '%{family}' 'Liberation Sans')" || true
[ "$font" = "Liberation Sans" ] && pass "Liberation Sans is there" || fail "Liberation Sans falls back to $font"
# Qt's own dialogs take the desktop's sans-serif font.
font="$(as_user fc-match -f '%{family}' 'Sans Serif')" || true
case "$font" in *Mono*) fail "the dialogs' sans-serif font is $font" ;; *) pass "the dialogs' font is $font" ;; esac
[ -f "$root/usr/share/qt6/translations/qtbase_ru.qm" ] && pass "Qt's Russian catalog is there" ||
  fail "no qtbase_ru.qm: Qt's dialogs would be English"

# The windows run from the root; Xvfb, xdotool and the screenshots run here
# (the root sees the servers' sockets). -noreset: each program
# is the server's last client when it ends, and a server that resets refuses
# the next one meanwhile.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$cache/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 600); do [ -s "$cache/display" ] && break; sleep 0.1; done
display=":$(cat "$cache/display")"
# screenshot FILE: the screen once it has stopped changing (painted).
screenshot() {
  local last="" now
  for _ in $(seq 100); do
    now="$(DISPLAY="$display" xwd -root -silent | md5sum)"
    [ "$now" = "$last" ] && break
    last="$now"
  done
  DISPLAY="$display" import -window root "$1"
}
# visible_windows PROGRAM: the program's windows on the screen.
visible_windows() { DISPLAY="$display" xdotool search --onlyvisible --class "^$1\$" 2>/dev/null || true; }
# new_window PROGRAM KNOWN: waits for a window of the program other than
# the known ones, and prints it.
new_window() {
  local shown
  for _ in $(seq 600); do
    shown="$(visible_windows "$1" | grep -vxF "$2" | head -n1)" || true
    [ -n "$shown" ] && { echo "$shown"; return 0; }
    sleep 0.1
  done
  return 1
}
# only_window PROGRAM WINDOW: waits until the others are gone.
only_window() {
  for _ in $(seq 600); do
    [ "$(visible_windows "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# escape_dialogs PROGRAM WINDOW: Escape to the program's other windows until
# only WINDOW is left. (The window found first may be a helper of Qt's that
# is gone by the time the key is sent: each round looks again.)
escape_dialogs() {
  local other
  for _ in $(seq 120); do
    other="$(visible_windows "$1" | grep -vxF "$2" | head -n1)" || true
    [ -n "$other" ] || return 0
    DISPLAY="$display" xdotool key --window "$other" Escape 2>/dev/null || true
    sleep 0.5
  done
}
for program in P_T17K P_T17K_Opt; do
  # (chroot and env exec the program: $! is the program itself)
  chroot --userspec=workshop:workshop "$root" env -i PATH=/usr/bin:/bin HOME=/home/workshop LANG=C.UTF-8 \
    DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program" >"$cache/$program.log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 600); do
    window="$(visible_windows "$program" | head -n1)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    fail "$program showed no window: $(cat "$cache/$program.log")"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    continue
  fi
  pass "$program shows its window \"$(DISPLAY="$display" xdotool getwindowname "$window")\""
  screenshot "$cache/screens/$program.png"
  if [ "$program" = P_T17K ]; then
    # Its menu with the icons, and Qt's own file dialog in Russian:
    # "Каналы", then "Чтение файла" (the third item).
    DISPLAY="$display" xdotool mousemove --window "$window" 25 8 click 1
    if menu="$(new_window "$program" "$window")"; then
      screenshot "$cache/screens/$program-menu.png"
      DISPLAY="$display" xdotool key Down Down Down Return
      for _ in $(seq 600); do visible_windows "$program" | grep -qxF "$menu" || break; sleep 0.1; done
      if new_window "$program" "$window" >/dev/null; then
        screenshot "$cache/screens/$program-open-dialog.png"
        pass "P_T17K's menu and file dialog (screens/$program-menu.png, $program-open-dialog.png)"
        escape_dialogs "$program" "$window"
      else
        fail "\"Чтение файла\" showed no file dialog"
      fi
    else
      fail "P_T17K's menu \"Каналы\" did not open"
    fi
    only_window "$program" "$window" || fail "P_T17K's menu or dialog stayed open"
  fi
  # No browser in this root: xdg-open ends with status 3, and F1 says so.
  DISPLAY="$display" xdotool windowfocus --sync "$window" key F1
  if new_window "$program" "$window" >/dev/null; then
    screenshot "$cache/screens/$program-F1.png"
    pass "F1 in $program shows a message (screens/$program-F1.png)"
  else
    fail "F1 in $program showed nothing: $(cat "$cache/$program.log")"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
kill "$xvfb" 2>/dev/null || true
xvfb=""
purge_leaves_nothing
close_root

# ---- 2. with Recommends, the upgrade from the previous version -------------
open_root
if install_package "$old_deb"; then pass "installed $(basename "$old_deb") with Recommends"
else fail "apt-get install $(basename "$old_deb")"; fi
in_root dpkg -s libreoffice-calc-nogui >/dev/null 2>&1 || in_root dpkg -s libreoffice-calc >/dev/null 2>&1 ||
  fail "LibreOffice Calc did not come with Recommends"
if install_package "$deb"; then pass "upgraded to $(basename "$deb")"
else fail "apt-get install $(basename "$deb") over $previous"; fi
installed="$(in_root dpkg-query -W -f '${Version}' sorvel-t17k)"
[ "$installed" = "$version" ] || fail "after the upgrade dpkg has sorvel-t17k $installed"
in_root useradd --create-home --shell /bin/sh workshop
check="$(as_user t17k check /usr/share/sorvel-t17k/samples/T17K_12.ini 2>&1)" || true
[ "$check" = "Все данные введены верно." ] && pass "t17k check after the upgrade" ||
  fail "t17k check after the upgrade said: $check"
purge_leaves_nothing
close_root

[ "$failures" -eq 0 ] && echo "package check passed" || echo "$failures check(s) failed"
[ "$failures" -eq 0 ]
