#!/bin/bash
# The include direction of the tree: a folder may include only itself and the
# folders below it. Run from anywhere; exits 1 and names every include that
# runs the other way.
#
#   windows -> fleet -> editor, link, protocol -> plan -> station -> common
#   tuner windows -> tuner cores -> common
#   the programs share only common/ and ledger/
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2

# folder: the folders its includes may name (own folder always allowed). The
# longest folder that holds a file is its rule. tests/, bench/, fuzz/ and
# docs/ may include anything.
rules=(
  "common:"
  "common/widgets:common"
  "ledger:common"
  "programmer/station:common"
  "programmer/plan:common programmer/station"
  "programmer/editor:common programmer/station programmer/plan ledger"
  "programmer/link:common programmer/station programmer/plan ledger"
  "programmer/fleet:common programmer/station programmer/plan programmer/editor programmer/link programmer/protocol ledger"
  "programmer/protocol:common programmer/station programmer/plan ledger"
  "programmer/windows:common common/widgets programmer/station programmer/plan programmer/editor programmer/link programmer/fleet programmer/protocol ledger"
  "programmer:common common/widgets programmer/windows"
  "tuner/calibration:common ledger"
  "tuner/link:common"
  "tuner/report:common tuner/calibration"
  "tuner/windows:common common/widgets tuner/calibration tuner/link tuner/report ledger"
  "tuner:common common/widgets tuner/windows"
  "cli:common programmer/station programmer/plan programmer/editor programmer/link programmer/fleet programmer/protocol tuner/calibration tuner/link tuner/report ledger"
  # Its knowledge of the station's bytes is its own on purpose: the test oracle.
  "tools/virtual-station:common"
)

# The rule of a folder: the allowed list of the longest rule folder above it.
allowed_for() {
  local dir=$1 best="" list="" rule folder
  for rule in "${rules[@]}"; do
    folder=${rule%%:*}
    if [[ $dir == "$folder" || $dir == "$folder"/* ]] && ((${#folder} > ${#best})); then
      best=$folder
      list=${rule#*:}
    fi
  done
  [[ -n $best ]] && echo "$best:$list"
}

faults=0
while IFS= read -r file; do
  dir=$(dirname "$file")
  rule=$(allowed_for "$dir") || continue
  own=${rule%%:*}
  list=${rule#*:}
  while IFS=: read -r line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
    [[ $target == */* ]] || continue  # a header beside the file
    target_dir=$(dirname "$target")
    ok=0
    # Folders match exactly: common/widgets is not part of common.
    for folder in "$own" $list; do
      if [[ $target_dir == "$folder" ]]; then
        ok=1
        break
      fi
    done
    if ((ok == 0)); then
      echo "$file:$line: includes \"$target\"; $own/ may include only: ${list:-nothing but itself}"
      faults=$((faults + 1))
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find common ledger programmer tuner cli tools/virtual-station -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)

if ((faults > 0)); then
  echo "check-includes: $faults include(s) against the direction" >&2
  exit 1
fi
echo "check-includes: every include runs the right way"
