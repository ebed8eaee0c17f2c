#!/usr/bin/env bash
# scripts/test keeps every stage (the whole suite under the sanitizers, the Qt tests on the
# optimised build with every benchmark compiled, the clang fuzz build) and keeps them quick on
# two cores: the test programs' own code unoptimised in both builds, and each ctest run starting
# from the checked-in test times. The script runs on a copy of itself, with cmake and ctest on
# PATH that record how they are called, and package and fuzz steps that only record that they
# ran.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/tree/tests" "$work/bin"
cp "$repo/scripts/test" "$work/tree/scripts/test"
cp "$repo/tests/ctest-costs.txt" "$work/tree/tests/ctest-costs.txt"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/install-deps"
printf '#!/bin/sh\necho "fuzz-compile" >>"$RUN_LOG"\n' >"$work/tree/scripts/fuzz-compile"
cat >"$work/bin/cmake" <<'EOS'
#!/bin/sh
echo "cmake $*" >>"$RUN_LOG"
if [ "$1" = --build ]; then mkdir -p "$2"; fi
EOS
cat >"$work/bin/ctest" <<'EOS'
#!/bin/sh
costs=missing
if cmp -s Testing/Temporary/CTestCostData.txt "$TREE/tests/ctest-costs.txt"; then costs=seeded; fi
echo "ctest in $(basename "$PWD") $costs: $*" >>"$RUN_LOG"
EOS
chmod +x "$work/tree/scripts/"* "$work/bin/"*
fail=0
env -u ZORVEL_TEST_BUILD -u ZORVEL_OPT_BUILD -u ZORVEL_FUZZ_BUILD \
  RUN_LOG="$work/log" TREE="$work/tree" PATH="$work/bin:$PATH" "$work/tree/scripts/test" ||
  { echo "scripts/test failed"; fail=1; }
cat "$work/log"

expect() { grep -q -- "$1" "$work/log" || { echo "missing: $2"; fail=1; }; }
expect '^cmake -S \. -B build-test .*-DZORVEL_SANITIZE=ON' "the sanitizer build"
expect '^cmake -S \. -B build-test .*-DZORVEL_TEST_CXX_FLAGS=-O0' "unoptimised test code in the sanitizer build"
expect '^cmake --build build-test$' "the whole sanitizer build"
expect '^ctest in build-test seeded: --output-on-failure' "every test, long ones first, on the sanitizer build"
expect '^cmake -S \. -B build-opt .*-DCMAKE_BUILD_TYPE=Release' "the optimised build"
expect '^cmake -S \. -B build-opt .*-DZORVEL_TEST_CXX_FLAGS=-O0' "unoptimised test code in the optimised build"
expect '^cmake -S \. -B build-opt .*-DZORVEL_BENCH=ON' "the benchmarks in the optimised build"
expect '^cmake --build build-opt --target qt_tests benchmarks$' "the Qt tests' and the benchmarks' optimised build"
expect '^ctest in build-opt seeded: -L qt ' "the Qt tests, long ones first, on the optimised build"
expect '^fuzz-compile$' "the clang fuzz build"
grep -q -- '-DCMAKE_CXX_FLAGS=-O1' "$work/log" || { echo "the library under test is not at -O1"; fail=1; }
# The Qt tests on the optimised build run the program's code as users get it: no extra flags.
if grep -E '^cmake -S \. -B build-opt ' "$work/log" | grep -q -- '-DZORVEL_UI_CXX_FLAGS'; then
  echo "the optimised build compiles the Qt layer with flags of its own"
  fail=1
fi

# ctest stops reading its times at the first line that is not "name runs seconds".
if bad=$(grep -nvE '^[^ ]+ [0-9]+ [0-9]+(\.[0-9]+)?$' "$repo/tests/ctest-costs.txt"); then
  echo "tests/ctest-costs.txt: lines ctest cannot read:"
  echo "$bad"
  fail=1
fi
exit $fail
