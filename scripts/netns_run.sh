#!/usr/bin/env bash
# Runs a test program inside a network namespace of its own that has only
# the loopback device, with a route that delivers broadcasts to it, so LAN
# beacons never leave by a real interface:
#   netns_run.sh <program> [args...]
# Exits 77 (a skip for CTest) where namespaces cannot be made.
set -u
if ! command -v ip >/dev/null 2>&1; then
  echo "SKIPPED: the LAN tests need iproute2's ip command"
  exit 77
fi
if ! unshare -rn true 2>/dev/null; then
  echo "SKIPPED: network namespaces are not allowed here (unshare -rn failed); the LAN tests did not run"
  exit 77
fi
exec unshare -rn sh -c '
  ip link set lo up &&
  ip route add 255.255.255.255/32 dev lo src 127.0.0.1 &&
  EWT_NETNS=1 exec "$0" "$@"' "$@"
