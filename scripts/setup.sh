#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: installs the missing Debian packages
# listed in packages.txt. Sourced, not run.
set -euo pipefail

ewt_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

ewt_install_packages() {
  local wanted missing=()
  mapfile -t wanted < <(grep -v '^\s*#' "$ewt_root/packages.txt" | sed 's/\s//g' | grep -v '^$')
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "setup: installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "setup: need root or sudo to install: ${missing[*]}" >&2
      return 1
    fi
  fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

ewt_jobs() {
  nproc 2>/dev/null || echo 2
}

# Configures and builds one build tree: ewt_build <dir> [extra cmake args...]
ewt_build() {
  local dir="$1"; shift
  cmake -S "$ewt_root" -B "$ewt_root/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$ewt_root/$dir" -j "$(ewt_jobs)"
}
