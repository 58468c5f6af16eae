#!/bin/sh
# Builds a libFuzzer target with clang: the kernel and the target
# instrumented with AddressSanitizer, in build/fuzz (or $ZOV_FUZZ_DIR).
# Not part of `make test`, which builds with GCC.
#
#   tests/fuzz/build.sh                  the JSON reader's target, build only
#   tests/fuzz/build.sh 300              build, then fuzz for 300 seconds
#   tests/fuzz/build.sh binbuf 600       the old binary patcher format's
#
# Inputs that fail are written to the output folder as crash-* files; keep
# each one as a case of the target's test (tests/core/containers/
# jsonreader_test.cpp, tests/core/symbols/text/binbuf_binary_test.cpp).
set -eu

target=jsonreader
case ${1:-} in
jsonreader | binbuf)
    target=$1
    shift
    ;;
esac

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${ZOV_FUZZ_DIR:-$root/build/fuzz}
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g"

cmake -S "$root" -B "$out/kernel" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DZOV_BUILD_TESTS=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$root/tests/fuzz/compile_fallback.sh" >/dev/null
cmake --build "$out/kernel" --target zovkernel

# The kernel's own libraries, as the build links them into the program.
libs=$(sed -n '/^build app\/\(bin\/\)\{0,1\}zov:/,/^$/s/^ *LINK_LIBRARIES = .*--pop-state//p' "$out/kernel/build.ninja")

clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address -fno-omit-frame-pointer \
    -I"$root/include" -I"$root" "$root/tests/fuzz/${target}_fuzz.cpp" \
    -Wl,--whole-archive "$out/kernel/libzovkernel.a" -Wl,--no-whole-archive \
    $libs -rdynamic -o "$out/${target}_fuzz"

# Seeds and the tokens of each grammar.
corpus=$out/corpus-$target
[ "$target" = jsonreader ] && corpus=$out/corpus
mkdir -p "$corpus"
if [ "$target" = jsonreader ]; then
    printf '{"patcher" : {"boxes" : [ {"box" : {"id" : "obj-1", "rect" : [ 1.5, -2e3 ]}} ], "x" : null}}' \
        >"$corpus/patcher.json"
    printf '[ ";", ",", "$1", "$2x", "\\u003b", true, false, 0, -0.5, "\\t\\"" ]' >"$corpus/message.json"
    cat >"$out/tokens.dict" <<'TOKENS'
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
TOKENS
else
    # #N vpatcher 10 20 300 400; #P newex 5 6 50 1-x $1; 200 1.5 , then one
    # long of each size and symbols by index.
    printf '\160#N\000\161vpatcher\000\132\021\024\022\054\001\022\220\001\240\160\163#P\000\162newex\000\125\126\0212\221\061-x\000\301\240\021\310\044\000\000\300\077\260\022\350\003\024\240\206\001\000\064\001\000\000\000\063\003\000\000\000\061\001' \
        >"$corpus/patcher.bin"
    printf '\003\000\000\000\160table\000\121\122\123' >"$corpus/protected.bin"
    cat >"$out/binbuf.dict" <<'TOKENS'
"\x02\x00\x00\x00"
"\x03\x00\x00\x00"
"\x70a\x00"
"\x31\x10"
"\x32\xff\xff"
"\x34\x00\x00\x00\x80"
"\x24\x00\x00\xc0\x7f"
"\xa0"
"\xb0"
"\xc3"
"\x91"
"\xd1"
TOKENS
fi

if [ $# -gt 0 ]; then
    cd "$out"
    dict=tokens.dict
    [ "$target" = binbuf ] && dict=binbuf.dict
    "./${target}_fuzz" -max_total_time="$1" -dict="$dict" -rss_limit_mb=2048 -timeout=10 "$corpus"
fi
