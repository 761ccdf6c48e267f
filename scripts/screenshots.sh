#!/usr/bin/env bash
# Takes the user guide's screenshots (docs/guide/*.png) from the built
# programs themselves: each runs under Xvfb against the virtual station, is
# driven with the keyboard and the mouse as a user drives it (xdotool), and
# each step's window is photographed. Run it after a window changes; nothing
# of the user's settings is touched (a scratch configuration folder is used).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/${T17K_BUILD_DIR:-build}"
out="$PWD/docs/guide"
mkdir -p "$out"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME/sorvel-t17k" "$HOME"
link="$work/station"
# COM1 names an adapter that is not plugged in (for the message), COM2 the station.
printf '[All]\r\nPort=2\r\n[Ports]\r\nCOM1=%s\r\nCOM2=%s\r\n' /dev/ttyUSB7 "$link" \
  > "$XDG_CONFIG_HOME/sorvel-t17k/V314Options.ini"
"$build/tools/virtual-station/t17k-station" --link "$link" --state "$work/station.ini" --unpaced >/dev/null &
pids+=($!)

# Xvfb picks a free display itself (the machine may run others).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 600); do [ -s "$work/display" ] && [ -e "$link" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb

# ---- helpers ----------------------------------------------------------------

pause() { sleep "${1:-0.5}"; }

# The visible window of the program whose title matches.
window_named() {
  local id
  for _ in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1)" && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "no window \"$1\"" >&2
  exit 1
}

origin() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^[XY]=//p' | paste -sd' '; }

# Clicks at x,y inside a window.
click() {
  local x y
  read -r x y < <(origin "$1")
  xdotool mousemove $((x + $2)) $((y + $3)) click 1
  pause 0.3
}

# Types digits and plain path characters one key at a time (the programs'
# key filters take keys, not pasted text).
keys() {
  local text="$1" i c names=()
  for ((i = 0; i < ${#text}; i++)); do
    c="${text:i:1}"
    case "$c" in
      /) names+=(slash) ;; .) names+=(period) ;; -) names+=(minus) ;; _) names+=(underscore) ;; *) names+=("$c") ;;
    esac
  done
  xdotool key --delay 20 "${names[@]}"
}

# Replaces a field's text: click into it, erase from the end, type (the
# digit fields refuse every other key, Ctrl+A included).
field() {
  click "$1" "$2" "$3"
  xdotool key End
  xdotool key --repeat 12 --delay 10 BackSpace
  keys "$4"
}

# The main menu by keyboard: Alt, then Right n times to the menu, Return
# opens it (or runs a menu-bar item), then Down m times and Return.
menu() {
  xdotool key alt
  pause 0.2
  for ((i = 0; i < $1; i++)); do xdotool key Right; done
  xdotool key Return
  pause 0.3
  if [ $# -ge 2 ]; then
    for ((i = 0; i < $2; i++)); do xdotool key Down; done
    xdotool key Return
  fi
  pause 0.7
}

# Photographs a window (with whatever lies on it, such as a message box).
shot() {
  import -window root "$work/screen.png"
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$2")"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage -strip "$out/$1.png"
  echo "$out/$1.png"
}

# ---- the channel programmer ---------------------------------------------------

"$build/programmer/P_T17K" >"$work/programmer.log" 2>&1 &
pids+=($!)
main="$(window_named '^Сорвел ТМ-17$')"
pause 1
shot programmer-start "$main"

menu 0 0                                   # Каналы → Создать шаблон
shot plan-template-form "$main"
field "$main" 31 59 12                     # Кол-во каналов
field "$main" 39 91 150000                 # Начальная частота, кГц
field "$main" 39 121 25                    # Смещение, кГц
click "$main" 214 120                      # Ok
shot plan-template-table "$main"

menu 3                                     # Контроль
shot plan-checked "$main"
xdotool key Return
pause

menu 4 1                                   # Станция → Запись/Чтение данных
transfer="$(window_named '^Прием и передача информации в станцию$')"
shot transfer-window "$transfer"
click "$transfer" 86 104                   # COM1: no adapter there
click "$transfer" 190 66                   # Чтение данных
shot message-port-missing "$(window_named '^P_T17K$')"
xdotool key Return
pause
click "$transfer" 86 126                   # COM2: the station
click "$transfer" 132 267                  # Сравнить со станцией (before the write)
pause 2
shot transfer-compare "$transfer"
click "$transfer" 190 28                   # Запись данных
pause 2
shot transfer-written "$transfer"
click "$transfer" 190 66                   # Чтение данных
pause 2
shot transfer-read "$transfer"
click "$transfer" 190 166                  # Выход
pause
shot plan-read "$main"

menu 3                                     # Контроль of the plan read
xdotool key Return
pause
menu 4 0                                   # Станция → Создать протокол
protocol="$(window_named '^Создание протокола$')"
shot protocol-window "$protocol"
click "$protocol" 248 88                   # Выход
pause

xdotool key alt; pause 0.2; xdotool key Right Right Right Right Right Return   # Выход
pause

# ---- the tuning tool -------------------------------------------------------------

"$build/tuner/P_T17K_Opt" >"$work/tuner.log" 2>&1 &
pids+=($!)
tuner="$(window_named '^Ручная настройка радиостанции')"
pause 1
shot tuner-start "$tuner"
click "$tuner" 244 163                     # Подключиться
pause 2
shot tuner-connected "$tuner"
click "$tuner" 328 197                     # Чтение
pause 3
shot tuner-read "$tuner"
