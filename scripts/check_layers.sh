#!/usr/bin/env bash
# Checks that include lines follow the layers: a file under src/<layer>/ may
# include headers of its own layer and of the layers it may use, never of a
# layer below it. Prints every wrong include and fails if there is one.
#   check_layers.sh [src-folder]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

# layer: the layers its files may include (besides itself)
declare -A uses=(
  [core]=""
  [sim]="core"
  [ai]="core sim"
  [platform]="core"
  [world]="core sim platform"
  [sound]="core sim platform world"
  [session]="core sim ai platform world sound"
  [ui]="core sim ai platform world sound session"
  [net]="core sim ai platform world sound session ui"
  [story]="core sim ai platform world sound session ui net"
  [runner]="core sim ai platform world sound session ui net story"
  [app]="core sim ai platform world sound session ui net story runner"
)

bad=0
while IFS= read -r -d '' file; do
  rel="${file#"$src"/}"
  layer="${rel%%/*}"
  if [ -z "${uses[$layer]+set}" ]; then
    echo "check_layers: $rel is in no known layer (src/$layer/)"
    bad=1
    continue
  fi
  allowed=" $layer ${uses[$layer]} "
  while IFS= read -r line; do
    inc="${line#*\"}"
    inc="${inc%%\"*}"
    case "$inc" in
      */*) target="${inc%%/*}" ;;
      *) continue ;;  # a header beside the file
    esac
    if [[ "$allowed" != *" $target "* ]]; then
      echo "check_layers: src/$rel includes \"$inc\": $layer may not use $target"
      bad=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [ "$bad" -ne 0 ]; then
  exit 1
fi
echo "check_layers: every include follows the layers"
