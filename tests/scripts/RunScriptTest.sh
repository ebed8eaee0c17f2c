#!/usr/bin/env bash
# scripts/run builds the program and nothing else (no tests, benchmarks or fuzz targets), then
# starts it with its arguments. The script runs on a copy of itself, with a cmake on PATH that
# records how it is called and a package step that does nothing.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$repo/scripts/run" "$work/tree/scripts/run"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/install-deps"
cat >"$work/bin/cmake" <<'EOF'
#!/bin/sh
echo "cmake $*" >>"$RUN_LOG"
if [ "$1" = --build ]; then
  mkdir -p build
  printf '#!/bin/sh\necho "started $*" >>"$RUN_LOG"\n' >build/zorvel
  chmod +x build/zorvel
fi
EOF
chmod +x "$work/tree/scripts/run" "$work/tree/scripts/install-deps" "$work/bin/cmake"
RUN_LOG="$work/log" PATH="$work/bin:$PATH" "$work/tree/scripts/run" "a file.zvh"
cat "$work/log"
fail=0
grep -q -- '^cmake -S \. -B build .*-DZORVEL_TESTS=OFF' "$work/log" || { echo "tests are built"; fail=1; }
grep -q -- '^cmake -S \. -B build .*-DZORVEL_BENCH=OFF' "$work/log" || { echo "benchmarks are built"; fail=1; }
[ "$(grep -c -- '^cmake --build' "$work/log")" = 1 ] || { echo "not one build"; fail=1; }
grep -qx -- 'cmake --build build --target zorvel' "$work/log" || { echo "more than the program is built"; fail=1; }
grep -qx -- 'started a file.zvh' "$work/log" || { echo "the program was not started with its argument"; fail=1; }
exit $fail
