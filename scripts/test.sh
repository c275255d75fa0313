#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" --tests
"$root/scripts/build.sh" -DORVELIN_BUILD_TESTS=ON

# The statistics tests under ThreadSanitizer: their checks run on polling queues while
# activations, inputs and locks arrive on the main thread.
tsan=${TSAN_BUILD_DIR:-$root/build-tsan}
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVELIN_TSAN=ON >/dev/null
cmake --build "$tsan" -j "$(nproc)" --target tests_statistics
# Qt's network thread is not instrumented and leaves the sanitizer's bookkeeping unreliable
# for the rest of its process, so the tests that use it run in a process of their own.
# The tests start helper programs (the HTTPS server, openssl) through QProcess, whose child
# of this many-threaded process runs no code of ours before exec; on two busy cores the
# sanitizer once ended the run there ("starting new threads after multi-threaded fork").
for run in 'QtHttpClientTest.*:tsan-network.supp' '-QtHttpClientTest.*:tsan.supp'; do
  TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$root/tests/${run##*:}" ORVELIN_RESOURCES="$tsan/resources" \
    "$tsan/tests/tests_statistics" --gtest_filter="${run%:*}" --gtest_brief=1
done

# The whole suite.
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
