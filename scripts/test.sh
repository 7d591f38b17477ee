#!/usr/bin/env bash
# Sets up, builds and runs every test; packs the build as a .deb and starts Quillmere unpacked from it
# for a new user; then builds the display-free tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --build build
(cd build && ctest --output-on-failure -j2)

scripts/check-package.sh build

scripts/setup.sh build-sanitize -DQUILLMERE_SANITIZE=ON -DQUILLMERE_BENCHMARKS=OFF
cmake --build build-sanitize --target logic_tests
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -L logic -j2)

# Fuzzes Dravenor's page reading (decode, nesting scan, parse, table extraction, rows) with clang's
# libFuzzer, ASan and UBSan for a bounded time, starting from the golden ranking pages and the hostile
# seeds, with a dictionary of the pages' tags and texts. Small inputs run many times faster, so most
# of the time goes to them; the last part lets inputs grow to whole ranking tables.
CC=clang CXX=clang++ scripts/setup.sh build-fuzz -DQUILLMERE_FUZZ=ON -DQUILLMERE_BENCHMARKS=OFF -DQUILLMERE_WITH_WEB=OFF
cmake --build build-fuzz --target fuzz_ranking_page
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/data/ranking/*.html tests/fuzz/seeds/* "$corpus"
fuzz_options=(-dict=tests/fuzz/ranking_page.dict -rss_limit_mb=4096)
build-fuzz/fuzz/fuzz_ranking_page -max_total_time=45 -max_len=4096 "${fuzz_options[@]}" "$corpus"
build-fuzz/fuzz/fuzz_ranking_page -max_total_time=15 -max_len=20000 "${fuzz_options[@]}" "$corpus"

# Fuzzes the reading of the ranking service's answers the same way, for a shorter time, starting from
# the hand-made answers behind a first byte that picks the UTF-8 Content-Type.
cmake --build build-fuzz --target fuzz_service_answer
service_corpus=$(mktemp -d)
trap 'rm -rf "$corpus" "$service_corpus"' EXIT
for answer in tests/data/service/*.js; do
    { printf '\001'; cat "$answer"; } > "$service_corpus/$(basename "$answer")"
done
build-fuzz/fuzz/fuzz_service_answer -max_total_time=30 -max_len=4096 -rss_limit_mb=4096 "$service_corpus"

# Fuzzes the reading of the fund-information site's net-value scripts, starting from the hand-made
# script of the chart tests.
cmake --build build-fuzz --target fuzz_netvalue_script
netvalue_corpus=$(mktemp -d)
trap 'rm -rf "$corpus" "$service_corpus" "$netvalue_corpus"' EXIT
cp tests/data/netvalue/*.js "$netvalue_corpus"
build-fuzz/fuzz/fuzz_netvalue_script -max_total_time=30 -max_len=4096 -rss_limit_mb=4096 "$netvalue_corpus"
