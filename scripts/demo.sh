#!/usr/bin/env bash
# The demo: installs what is missing, builds Lumeno.exe and the desktop control tool, makes a
# demo installation (build/demo/install: the program, the trading program's stand-in in q5v/,
# the updater's stand-in and a zintra.ini that points every host at this machine) with its
# own desktop session, prefix and autostart folder, starts Lumeno.exe on that emulated
# desktop and shows its windows with lumeno-desktop.
#
# Interactive: Lumeno runs until Enter is pressed. Without a terminal it is stopped right
# after the listing. Environment: LUMENO_CEF_BACKEND chooses the browser engine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/gcc"
demo="$root/build/demo"

"$root/scripts/install-deps.sh"
# Optimised, as the tests build it (scripts/test.sh), so both share the folder.
cmake -S "$root" -B "$build" -G Ninja -DLUMENO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target Lumeno lumeno-desktop q5v ZUX

# A fresh installation, session and prefix for every run.
rm -rf "$demo"
mkdir -p "$demo/install/q5v" "$demo/prefix" "$demo/config"
mkdir -m 0700 "$demo/session"
cp "$build/bin/Lumeno.exe" "$build/bin/ZUX.exe" "$demo/install/"
cp "$build/bin/q5v.exe" "$demo/install/q5v/"
cat >"$demo/install/zintra.ini" <<'INI'
[ZINTRA]
SERVER=127.0.0.1
PORT=8087
WEBPORT=8080
DATAHOST=127.0.0.1:8080
UPDATEHOST=127.0.0.1:8080
URL=http://127.0.0.1:8080/tt
INI

# The demo's auto-start entry stays in the demo: its installation is made anew every run.
export LUMENO_SESSION_DIR="$demo/session" LUMENO_PREFIX="$demo/prefix" \
  XDG_CONFIG_HOME="$demo/config"
"$demo/install/Lumeno.exe" &
lumeno=$!
trap 'kill "$lumeno" 2>/dev/null || true; wait "$lumeno" 2>/dev/null || true' EXIT
echo "Lumeno.exe runs as process $lumeno (session $demo/session)."

tool="$build/bin/lumeno-desktop"
# The controller window appears once start-up is through (bounded wait).
for _ in $(seq 50); do
  "$tool" list 2>/dev/null | grep -q LumenoNetClass && break
  sleep 0.1
done
"$tool" list
echo
echo "To look again: LUMENO_SESSION_DIR=$demo/session $tool list"
echo "Or put the tool on PATH: export PATH=\"$build/bin:\$PATH\" LUMENO_SESSION_DIR=$demo/session"

if [ -t 0 ]; then
  read -r -p "Press Enter to stop Lumeno. "
fi
