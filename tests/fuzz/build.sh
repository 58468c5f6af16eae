#!/bin/sh
# Builds the JSON reader's libFuzzer target with clang: the kernel and the
# target instrumented with AddressSanitizer, in build/fuzz (or $ZOV_FUZZ_DIR).
# Not part of `make test`, which builds with GCC.
#
#   tests/fuzz/build.sh            build only
#   tests/fuzz/build.sh 300        build, then fuzz for 300 seconds
#
# Inputs that fail are written to the output folder as crash-* files; keep
# each one as a case of tests/core/containers/jsonreader_test.cpp.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${ZOV_FUZZ_DIR:-$root/build/fuzz}
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g"

cmake -S "$root" -B "$out/kernel" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DZOV_BUILD_TESTS=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$root/tests/fuzz/compile_fallback.sh" >/dev/null
cmake --build "$out/kernel" --target zovkernel

# The kernel's own libraries, as the build links them into the program.
libs=$(sed -n '/^build app\/zov:/,/^$/s/^ *LINK_LIBRARIES = .*--pop-state//p' "$out/kernel/build.ninja")

clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address -fno-omit-frame-pointer \
    -I"$root/include" -I"$root" "$root/tests/fuzz/jsonreader_fuzz.cpp" \
    -Wl,--whole-archive "$out/kernel/libzovkernel.a" -Wl,--no-whole-archive \
    $libs -rdynamic -o "$out/jsonreader_fuzz"

# Seeds and the tokens of the grammar.
mkdir -p "$out/corpus"
printf '{"patcher" : {"boxes" : [ {"box" : {"id" : "obj-1", "rect" : [ 1.5, -2e3 ]}} ], "x" : null}}' \
    >"$out/corpus/patcher.json"
printf '[ ";", ",", "$1", "$2x", "\\u003b", true, false, 0, -0.5, "\\t\\"" ]' >"$out/corpus/message.json"
cat >"$out/tokens.dict" <<'EOF'
"{"
"}"
"["
"]"
":"
","
"\""
"\\u"
"\\u00e9"
"true"
"false"
"null"
"1e"
"-0."
"$1"
"\xa0"
"\xc3\xa0"
EOF

if [ $# -gt 0 ]; then
    cd "$out"
    ./jsonreader_fuzz -max_total_time="$1" -dict=tokens.dict -rss_limit_mb=2048 -timeout=10 corpus
fi
