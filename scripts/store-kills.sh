#!/usr/bin/env bash
# The preference store's kill test at length: a saving process killed at random moments, the store
# checked after each kill (KILLS, default 1000; the suite runs 200). Build first (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
PELLUVIA_STORE_KILLS=${KILLS:-1000} "$BUILD_DIR/tests/pelluvia_tests" \
  --gtest_filter='PreferenceKill.*' --gtest_brief=0
