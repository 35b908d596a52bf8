#!/usr/bin/env bash
# The main job: Lumeno as a person uses it. Installs what is missing, builds, makes the demo
# installation (build/demo/install: Lumeno.exe, the trading program's stand-in q5v\q5v.exe,
# the updater's stand-in ZUX.exe and a zintra.ini that points at the bundled chat service),
# starts the chat service, Lumeno on Chromium and the desktop viewer, and prints the
# viewer's address. It runs until Ctrl-C, SIGTERM or SIGHUP (with or without a terminal),
# then stops everything it started. A second start while one runs says so and ends.
#
#   scripts/demo.sh [--port N]      the viewer's port (any free one when not given)
#
# Environment: LUMENO_DEMO_ALERT_EVERY=SECONDS has the service raise a demo alert that
# often (off when unset); LUMENO_JOBS limits the build's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/gcc"
demo="$root/build/demo"

viewer_port=0
if [ $# -eq 2 ] && [ "$1" = --port ] && [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -le 65535 ]; then
  viewer_port=$2
elif [ $# -ne 0 ]; then
  echo "usage: scripts/demo.sh [--port N]" >&2
  exit 2
fi

# One demo at a time: the lock is held as long as this script runs.
mkdir -p "$root/build"
exec 9>"$root/build/demo.lock"
if ! flock -n 9; then
  echo "The demo already runs; its viewer: $(cat "$demo/viewer-address" 2>/dev/null || echo '(starting)')" >&2
  exit 1
fi

"$root/scripts/install-deps.sh"
# Optimised, as the tests build it (scripts/test.sh), so both share the folder.
cmake -S "$root" -B "$build" -G Ninja -DLUMENO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build "$build" -j "${LUMENO_JOBS:-$(nproc)}" --target Lumeno lumeno-desktop lumeno-chat-service q5v ZUX

# A fresh installation, session and prefix for every run.
rm -rf "$demo"
mkdir -p "$demo/install/q5v" "$demo/prefix" "$demo/config"
mkdir -m 0700 "$demo/session"
cp "$build/bin/Lumeno.exe" "$build/bin/ZUX.exe" "$demo/install/"
cp "$build/bin/q5v.exe" "$demo/install/q5v/"

service_pid="" lumeno_pid="" viewer_pid="" sleeper=""
# SIGTERM to a child, SIGKILL when it has not ended within $2 seconds; then reaps it.
end_child() {
  [ -n "$1" ] || return 0
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
# Ends what the demo started: Lumeno the way a log-off ends it, then the trading programs
# it started from the installation, the viewer, and the service with its input.
stop() {
  trap - INT TERM HUP EXIT
  [ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null
  end_child "$lumeno_pid" 20
  local pids
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    pids=$(installed_processes)
    [ -z "$pids" ] && break
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null || true
    sleep 0.2
  done
  pids=$(installed_processes)
  # shellcheck disable=SC2086
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
  end_child "$viewer_pid" 5
  exec 8>&- || true
  end_child_by_input "$service_pid"
  rm -f "$demo/viewer-address" "$demo/service-input"
  echo "The demo has stopped."
}
# The service ends when its input closes; SIGTERM only when it does not within 5 seconds.
end_child_by_input() {
  [ -n "$1" ] || return 0
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  end_child "$1" 1
}
# Processes whose program lies in the demo's installation: Lumeno and what it started there.
installed_processes() {
  local exe pid
  for exe in /proc/[0-9]*/exe; do
    pid=${exe#/proc/}
    pid=${pid%/exe}
    case $(readlink "$exe" 2>/dev/null) in "$demo/install/"*) echo "$pid" ;; esac
  done
}
trap 'stop; exit 0' INT TERM HUP
trap stop EXIT

# The chat service, on ports of its own choice; it ends when its input closes.
mkfifo "$demo/service-input"
service_args=(--session-port 0 --web-port 0)
[ -n "${LUMENO_DEMO_ALERT_EVERY:-}" ] && service_args+=(--alert-every "$LUMENO_DEMO_ALERT_EVERY")
"$build/bin/lumeno-chat-service" "${service_args[@]}" <"$demo/service-input" >"$demo/service.log" 2>&1 &
service_pid=$!
exec 8>"$demo/service-input"
session_port="" web_port=""
for _ in $(seq 100); do
  session_port=$(sed -n 's/^session-port //p' "$demo/service.log")
  web_port=$(sed -n 's/^web-port //p' "$demo/service.log")
  # Both: the service may write its second line between the two reads.
  [ -n "$session_port" ] && [ -n "$web_port" ] && break
  sleep 0.1
done
if [ -z "$session_port" ] || [ -z "$web_port" ]; then
  echo "The chat service did not start:" >&2
  cat "$demo/service.log" >&2
  exit 1
fi

cat >"$demo/install/zintra.ini" <<INI
[ZINTRA]
SERVER=127.0.0.1
PORT=$session_port
WEBPORT=$web_port
URL=http://127.0.0.1:$web_port/tt
WW=340
HH=640
INI

# The demo's auto-start entry stays in the demo: its installation is made anew every run.
export LUMENO_SESSION_DIR="$demo/session" LUMENO_PREFIX="$demo/prefix" \
  XDG_CONFIG_HOME="$demo/config"
"$demo/install/Lumeno.exe" >"$demo/lumeno.log" 2>&1 &
lumeno_pid=$!

tool="$build/bin/lumeno-desktop"
for _ in $(seq 100); do
  "$tool" list 2>/dev/null | grep -q LumenoNetClass && break
  sleep 0.1
done
"$tool" view --port "$viewer_port" >"$demo/viewer.log" 2>&1 &
viewer_pid=$!
address=""
for _ in $(seq 100); do
  address=$(grep -m1 '^http://' "$demo/viewer.log" || true)
  [ -n "$address" ] && break
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "The viewer did not start:" >&2
  cat "$demo/viewer.log" >&2
  exit 1
fi
(umask 077 && echo "$address" >"$demo/viewer-address")

echo
echo "Lumeno runs. Open the desktop in your browser:"
echo
echo "    $address"
echo
echo "The chat service's pages: http://127.0.0.1:$web_port/tt (session port $session_port)."
echo "An alert: curl -d 'KIND=buy&ROOMNO=1&ROOMNM=데모 종목방&NMSG=매수 신호' http://127.0.0.1:$web_port/alert"
echo "Press Ctrl-C to stop."

# Runs until a signal ends it, or until Lumeno or the viewer ends on its own.
while kill -0 "$lumeno_pid" 2>/dev/null && kill -0 "$viewer_pid" 2>/dev/null; do
  sleep 1 &
  sleeper=$!
  wait "$sleeper" || true
  sleeper=""
done
