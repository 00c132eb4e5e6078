#!/usr/bin/env bash
# Installs what is missing, builds (with $Z3080_JOBS parallel jobs, the
# machine's cores by default), and starts Z3080DAQ in its data folder.
# The data folder is data/ inside this checkout (or $Z3080_DATA); on the first
# run it receives the empty database. An existing database is never replaced.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${Z3080_BUILD_DIR:-$root/build}"
data="${Z3080_DATA:-$root/data}"

"$root/scripts/install-deps.sh"
# Warnings are no errors here, even in a build folder test.sh configured.
"$root/scripts/build.sh" -DZ3080_BUILD_TESTS=OFF -DZ3080_BUILD_BENCH=OFF -DZ3080_WARNINGS_AS_ERRORS=OFF

# The database's name, as the build gave it to the program (CMakeLists.txt).
db="$(cat "$build/data/database-file-name")"
mkdir -p "$data"
if [ ! -e "$data/$db" ]; then
  cp "$build/data/$db" "$data/$db"
  echo "New empty database: $data/$db"
fi
cd "$data"
# On X (xcb), through XWayland on a Wayland desktop: a lost X display (a
# logout ends it) ends the program with exit(), whose handler sends each unit
# it set going its stop frame. Qt's Wayland client ends with _exit, which
# sends nothing.
export QT_QPA_PLATFORM=xcb
exec "$build/src/z3080daq" "$@"
