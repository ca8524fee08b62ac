#!/usr/bin/env bash
# Plays a network match between two processes of the game on this machine,
# inside a network namespace of its own that has only the loopback device
# (nothing binds a port or broadcasts on the machine's own network), and
# judges the pair:
#
#   net_pair.sh                 "--net-test host" and "--net-test join" over
#                               the host's LAN relay (NET_BREAK=1: the guest
#                               breaks its battle; NET_HOST_QUIT=N: the host
#                               leaves after N game seconds)
#   net_pair.sh --room          both join one room of tools/ewt_relay on
#                               127.0.0.1 (a free port)
#   net_pair.sh --halves        "--net-host-wait" and "--net-join-wait"
#                               (NET_HOST, NET_SECS, NET_TALK as given;
#                               NET_SECS defaults to 20; without NET_HOST the
#                               guest finds the host by its LAN beacon)
#   net_pair.sh --judge MODE HOST_OUT HOST_CODE JOIN_OUT JOIN_CODE [SECS]
#                               only the verdict over two saved outputs
#                               (MODE: pair, break, quit or halves)
#
# Each process gets a fresh XDG_DATA_HOME and the dummy audio driver; the
# guest starts once the host said it is ready ("[net] host is slot 0", or
# "[net] hosting on" for the halves), because a LAN join tries once. Both
# are awaited. The verdict is "PAIR OK" (exit 0) or "PAIR FAILED" with the
# reasons (exit 1). Where namespaces cannot be made, or iproute2's ip is
# missing, it says so and exits 77 (a skip for CTest).
#
# NET_PAIR_GUEST_DELAY=S starts the guest S seconds later still (a player
# who comes late: the host waits 30 s from its own start).
#
# The game and the relay: $EWT and $EWT_RELAY, else build/ewt and
# build/ewt_relay beside this script's folder.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

# The line a done line of role $2 in file $1 gives as "t epoch fingerprint"
# (the last one; nothing when there is none).
pair_done() {
  sed -n -E "s/^\[net\] $2 done at t=([0-9.]+) epoch (-?[0-9]+), final fingerprint (-?[0-9]+), ping .*/\1 \2 \3/p" "$1" |
    tail -n 1
}

# judge MODE HOST_OUT HOST_CODE JOIN_OUT JOIN_CODE [SECS]
judge() {
  local mode=$1 host_out=$2 host_code=$3 join_out=$4 join_code=$5 secs=${6:-20}
  local -a why=()
  [ "$host_code" = 0 ] || why+=("the host exited with $host_code")
  [ "$join_code" = 0 ] || why+=("the guest exited with $join_code")
  if grep -q '^FAIL ' "$host_out"; then why+=("the host printed a FAIL line"); fi
  if grep -q '^FAIL ' "$join_out"; then why+=("the guest printed a FAIL line"); fi
  if grep -q '^WATCHDOG' "$host_out" "$join_out"; then why+=("a watchdog fired"); fi
  case "$mode" in
    pair | break)
      local h j ht he hf jt je jf
      h=$(pair_done "$host_out" host)
      j=$(pair_done "$join_out" join)
      [ -n "$h" ] || why+=("no done line from the host")
      [ -n "$j" ] || why+=("no done line from the guest")
      if [ -n "$h" ] && [ -n "$j" ]; then
        read -r ht he hf <<<"$h"
        read -r jt je jf <<<"$j"
        [ "$ht" = "$jt" ] || why+=("the game times differ: host t=$ht, guest t=$jt")
        [ "$he" = "$je" ] || why+=("the epochs differ: host $he, guest $je")
        [ "$hf" = "$jf" ] || why+=("the final fingerprints differ: host $hf, guest $jf")
        if [ "$mode" = break ] && { [ "$he" -lt 1 ] || [ "$je" -lt 1 ]; }; then
          why+=("no resync after the break: epochs $he and $je")
        fi
      fi
      local heard chats pieces
      heard=$(sed -n -E 's/^\[net\] join heard ([0-9]+) chat lines and ([0-9]+) voice pieces$/\1 \2/p' "$join_out" | tail -n 1)
      if [ -z "$heard" ]; then
        why+=("the guest did not say what it heard")
      else
        read -r chats pieces <<<"$heard"
        [ "$chats" -ge 1 ] || why+=("the guest heard no chat line")
        if grep -q '^\[voice\] host sent a second of voice$' "$host_out" && [ "$pieces" -le 0 ]; then
          why+=("the host sent voice but the guest heard none")
        fi
      fi
      if [ "$mode" = break ] && ! grep -q '^\[net\] joiner broke its battle at t=' "$join_out"; then
        why+=("the guest never broke its battle")
      fi
      ;;
    quit)
      grep -q '^\[net\] host leaves at t=' "$host_out" || why+=("the host never left")
      grep -q -x -F '[net] join is back at the menu (match over)' "$join_out" ||
        why+=("the guest did not go back to the menu")
      ;;
    halves)
      grep -q -E '^\[net\] host done at t=[0-9.]+ epoch -?[0-9]+ resyncs [0-9]+ ping ' "$host_out" ||
        why+=("no done line from the host")
      local jt want
      jt=$(sed -n -E 's/^\[net\] joiner done at t=([0-9.]+) epoch -?[0-9]+ ping .*/\1/p' "$join_out" | tail -n 1)
      want=$(LC_ALL=C printf '%.1f' "$secs")
      if [ -z "$jt" ]; then
        why+=("no done line from the guest")
      elif [ "$jt" != "$want" ]; then
        why+=("the guest stopped at t=$jt, not at NET_SECS $want")
      fi
      ;;
    *)
      why+=("unknown mode $mode")
      ;;
  esac
  if [ ${#why[@]} -eq 0 ]; then
    echo "PAIR OK"
    return 0
  fi
  echo "PAIR FAILED"
  local w
  for w in "${why[@]}"; do echo "  $w"; done
  return 1
}

if [ "${1:-}" = "--judge" ]; then
  shift
  [ $# -ge 5 ] || { echo "net_pair: --judge MODE HOST_OUT HOST_CODE JOIN_OUT JOIN_CODE [SECS]"; exit 2; }
  judge "$@"
  exit $?
fi

room=0 halves=0
for a in "$@"; do
  case "$a" in
    --room) room=1 ;;
    --halves) halves=1 ;;
    *) echo "net_pair: unknown switch $a"; exit 2 ;;
  esac
done

# --- into a namespace of our own ---
if [ "${EWT_NET_PAIR_INSIDE:-}" != 1 ]; then
  if ! command -v ip >/dev/null 2>&1; then
    echo "SKIPPED: the network pair needs iproute2's ip command"
    exit 77
  fi
  if ! unshare -rn true 2>/dev/null; then
    echo "SKIPPED: network namespaces are not allowed here (unshare -rn failed); the network pair did not run"
    exit 77
  fi
  exec unshare -rn sh -c '
    ip link set lo up &&
    ip route add 255.255.255.255/32 dev lo src 127.0.0.1 &&
    EWT_NET_PAIR_INSIDE=1 exec bash "$0" "$@"' "$0" "$@"
fi
# Only the loopback device may be here: never play on a real network.
if [ "$(ip -o link show | wc -l)" -ne 1 ]; then
  echo "net_pair: this namespace has more than the loopback device: not playing here"
  exit 2
fi

ewt=${EWT:-$root/build/ewt}
relay_bin=${EWT_RELAY:-$root/build/ewt_relay}
[ -x "$ewt" ] || { echo "net_pair: no game at $ewt (set EWT)"; exit 2; }
work=$(mktemp -d /tmp/ewt_net_pair_XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]+"${pids[@]}"}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# start NAME VAR=VALUE... -- SWITCHES...: a game in the background; its
# pid in $started.
start() {
  local name=$1
  shift
  local -a vars=()
  while [ "$1" != "--" ]; do vars+=("$1"); shift; done
  shift
  mkdir -p "$work/$name"
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/$name" SDL_AUDIODRIVER=dummy "${vars[@]+"${vars[@]}"}" \
    timeout 300 "$ewt" "$@" >"$work/$name.txt" 2>&1 &
  started=$!
  pids+=("$started")
}

# wait_line FILE PATTERN PID SECONDS: until a line of FILE matches, while
# PID lives.
wait_line() {
  local i
  for ((i = 0; i < $4 * 10; i++)); do
    grep -q -E "$2" "$1" 2>/dev/null && return 0
    kill -0 "$3" 2>/dev/null || { grep -q -E "$2" "$1" 2>/dev/null; return; }
    sleep 0.1
  done
  return 1
}

t0=$(date +%s.%N)
secs=${NET_SECS:-20}
host_args=(--net-test host) join_args=(--net-test join)
host_env=() join_env=()
mode=pair
[ -n "${NET_BREAK:-}" ] && mode=break
[ -n "${NET_HOST_QUIT:-}" ] && mode=quit
ready='^\[net\] host is slot 0$'
if [ $halves = 1 ]; then
  mode=halves
  host_args=(--net-host-wait) join_args=(--net-join-wait)
  join_env=("NET_SECS=$secs")
  ready='^\[net\] hosting on '
fi
if [ $room = 1 ]; then
  [ -x "$relay_bin" ] || { echo "net_pair: no relay at $relay_bin (set EWT_RELAY)"; exit 2; }
  "$relay_bin" --address 127.0.0.1 --port 0 >"$work/relay.txt" 2>&1 &
  relay_pid=$!
  pids+=("$relay_pid")
  wait_line "$work/relay.txt" '^port [0-9]+$' "$relay_pid" 10 || { echo "PAIR FAILED"; echo "  the relay did not start"; cat "$work/relay.txt"; exit 1; }
  port=$(sed -n -E 's/^port ([0-9]+)$/\1/p' "$work/relay.txt" | head -n 1)
  host_args+=(--room "127.0.0.1:$port" NETPAIR)
  join_args+=(--room "127.0.0.1:$port" NETPAIR)
fi

start host "${host_env[@]+"${host_env[@]}"}" -- "${host_args[@]}"
host_pid=$started
join_pid=
if wait_line "$work/host.txt" "$ready" "$host_pid" 30; then
  sleep "${NET_PAIR_GUEST_DELAY:-0}"
  start join "${join_env[@]+"${join_env[@]}"}" -- "${join_args[@]}"
  join_pid=$started
else
  echo "net_pair: the host never got ready; no guest started"
  : >"$work/join.txt"
fi
wait "$host_pid"
host_code=$?
join_code=1
if [ -n "$join_pid" ]; then
  wait "$join_pid"
  join_code=$?
fi
t1=$(date +%s.%N)

echo "== host (${host_args[*]}), exit $host_code"
cat "$work/host.txt"
echo "== guest (${join_env[*]+"${join_env[*]} "}${join_args[*]}), exit $join_code"
cat "$work/join.txt"
awk -v a="$t0" -v b="$t1" 'BEGIN { printf "== %.1f s of real time\n", b - a }'
judge "$mode" "$work/host.txt" "$host_code" "$work/join.txt" "$join_code" "$secs"
