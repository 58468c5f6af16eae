#!/bin/sh
# Builds a libFuzzer target with clang: the kernel and the target
# instrumented with AddressSanitizer, in build/fuzz (or $ZOV_FUZZ_DIR).
# Not part of `make test`, which builds with GCC.
#
#   tests/fuzz/build.sh                  the JSON reader's target, build only
#   tests/fuzz/build.sh 300              build, then fuzz for 300 seconds
#   tests/fuzz/build.sh binbuf 600       the old binary patcher format's
#   tests/fuzz/build.sh patcher 1800     patcher documents: the JSON and the
#                                        old text mode side by side, each
#                                        in its own process and log
#   tests/fuzz/build.sh xmltree 1800     XML text through the document tree:
#                                        parsed, written, parsed again
#   tests/fuzz/build.sh halyx 1800       bytes through the touch-remote
#                                        library's packet and frame readers
#   tests/fuzz/build.sh osc 600          bytes through the OSC packet
#                                        library's message, element, bundle
#                                        and address decoders
#   tests/fuzz/build.sh remove_html 1800 HTML pages reduced to the index's
#                                        plain text
#   tests/fuzz/build.sh search 1800      browser search texts: read, optimised
#                                        and parsed, the statement prepared
#                                        in SQLite with its values counted
#
# Inputs that fail are written to the output folder as crash-* files
# (the patcher target's to artifacts-patcher-MODE/); keep each one as a
# case of the test of the code it broke (the JSON reader's and the binary
# format's in tests/core/containers/jsonreader_test.cpp and
# tests/core/symbols/text/binbuf_binary_test.cpp).
set -eu

target=jsonreader
case ${1:-} in
jsonreader | binbuf | patcher | xmltree | remove_html | halyx | search | osc)
    target=$1
    shift
    ;;
esac

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${ZOV_FUZZ_DIR:-$root/build/fuzz}
# Clang 14 does not define GCC's macro for the address sanitizer, which the
# kernel's allocator keys its sanitizer paths on (without them the leak check
# cannot see pointers held in the allocator's own runs).
# Each small block in a run of its own, so that the leak check sees a lost
# one at once (the allocator's runs would keep it reachable).
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g -D__SANITIZE_ADDRESS__=1 -DZOV_SYSMEM_ONE_BLOCK_RUNS=1"

# Clang and its libFuzzer runtime, installed when missing.
probe=$(mktemp -d)
if ! printf 'extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }\n' |
    clang++ -fsanitize=fuzzer -x c++ - -o "$probe/probe" 2>/dev/null; then
    sudo=
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get install -y clang libclang-rt-14-dev
fi
rm -rf "$probe"

# The touch-remote library is plain C over APR, kernel-free: built on its own.
if [ "$target" = halyx ]; then
    mkdir -p "$out/halyx" "$out/corpus-halyx"
    for c in "$root"/externals/ostra/halyx/*.c; do
        clang -std=c11 -O1 -g -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer $(pkg-config --cflags apr-1 avahi-compat-libdns_sd) \
            -c "$c" -o "$out/halyx/$(basename "$c" .c).o"
    done
    clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address -fno-omit-frame-pointer $(pkg-config --cflags apr-1) \
        -I"$root/externals/ostra/halyx" "$root/tests/fuzz/halyx_packet_fuzz.cpp" "$out"/halyx/*.o \
        $(pkg-config --libs apr-1 avahi-compat-libdns_sd) -o "$out/halyx_fuzz"
    # A message of every built kind, a bundle of two, and a frame.
    printf '/\000\000\000,hdsSb\000\000\000\000\000\000\000\000\000\001?\360\000\000\000\000\000\000ab\000\000c\000\000\000\000\000\000\002xy\000\000' \
        >"$out/corpus-halyx/message.osc"
    printf '#bundle\000\000\000\000\000\000\000\000\001\000\000\000\010/\000\000\000,\000\000\000\000\000\000\010/\000\000\000,\000\000\000' \
        >"$out/corpus-halyx/bundle.osc"
    printf '\000\000\000\010/\000\000\000,\000\000\000\000\000\000\014/\000\000\000,h\000\000\000\000\000\000\000\000\000\007' \
        >"$out/corpus-halyx/frames.bin"
    if [ $# -gt 0 ]; then
        cd "$out"
        ./halyx_fuzz -max_total_time="$1" -rss_limit_mb=2048 -timeout=10 -close_fd_mask=1 corpus-halyx
    fi
    exit 0
fi

cmake -S "$root" -B "$out/kernel" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DZOV_BUILD_TESTS=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$root/tests/fuzz/compile_fallback.sh" >/dev/null
cmake --build "$out/kernel" --target zovkernel
[ "$target" = xmltree ] && cmake --build "$out/kernel" --target zovxml

# The kernel's own libraries, as the build links them into the program,
# without the program's archives of the build tree (the toolkit, drawing and
# JUCE, which the kernel does not use).
libs=$(sed -n '/^build app\/\(bin\/\)\{0,1\}zov:/,/^$/s/^ *LINK_LIBRARIES = .*--pop-state//p' "$out/kernel/build.ninja" |
    tr ' ' '\n' | grep -v '^[^/-].*\.a$' | tr '\n' ' ')

# The patcher target gets a folder of its own: the kernel lists the folder of
# its executable at start-up, and the build folder's tree is large.
program=$out/${target}_fuzz
[ "$target" = patcher ] && mkdir -p "$out/patcher-bin" && program=$out/patcher-bin/patcher_fuzz
# The XML tree is a library of its own over expat.
extra=
[ "$target" = xmltree ] && extra="$out/kernel/database/xml/libzovxml.a -lexpat"
# The index's HTML reduction is application code: its one file goes in.
[ "$target" = remove_html ] && extra="$root/database/index/remove_html.cpp"
# The search language's files, over SQLite; the target answers the
# application's services they ask for.
[ "$target" = search ] && extra="$root/browsers/search/searchterm.cpp $root/browsers/search/search_optimize.cpp
    $root/browsers/search/search_parse.cpp -lsqlite3"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address -fno-omit-frame-pointer -D__SANITIZE_ADDRESS__=1 \
    -I"$root/include" -I"$root" "$root/tests/fuzz/${target}_fuzz.cpp" \
    -Wl,--whole-archive "$out/kernel/libzovkernel.a" $extra -Wl,--no-whole-archive \
    $libs -rdynamic -o "$program"

# Seeds and the tokens of each grammar.
corpus=$out/corpus-$target
[ "$target" = jsonreader ] && corpus=$out/corpus
[ "$target" = patcher ] || mkdir -p "$corpus"
if [ "$target" = patcher ]; then
    # The project's own documents; the old text ones by their first line.
    mkdir -p "$corpus-json" "$corpus-text"
    for f in "$root"/tests/fixtures/patchers/* "$root"/tests/fixtures/load/*/* "$root"/tests/fixtures/oldformat/* \
        "$root"/examples/*; do
        [ -f "$f" ] || continue
        case $f in *.expected) continue ;; esac
        if head -c 300 "$f" | grep -q '#N vpatcher\|^zov v2'; then
            cp "$f" "$corpus-text/"
        elif head -c 1 "$f" | grep -q '{'; then
            cp "$f" "$corpus-json/"
        fi
    done
    cp "$root/tests/fuzz/patcher.dict" "$out/patcher.dict"
elif [ "$target" = xmltree ]; then
    printf '<?xml version="1.0" encoding="utf-8"?>\n<refpage name="a~"><digest>Short</digest><description>Use <m>bang</m> &amp; <o>x</o>.</description><!-- c --><![CDATA[d]]><?pi data?></refpage>' \
        >"$corpus/refpage.xml"
    printf '<!DOCTYPE a [<!ENTITY e "ee">]><a x="1 2.5" y=\x27&#9;\x27>&e;t\r\n<b/>&#xe9;</a>' >"$corpus/dtd.xml"
    cat >"$out/xmltree.dict" <<'TOKENS'
"<"
">"
"</"
"/>"
"=\""
"<![CDATA["
"]]>"
"<!--"
"-->"
"<?"
"?>"
"&amp;"
"&#"
"<!DOCTYPE"
"<!ENTITY"
"encoding=\"iso-8859-1\""
"\xc3\xa9"
TOKENS
elif [ "$target" = search ]; then
    printf 'kind:audio drum NOT loop' >"$corpus/kind.txt"
    printf 'tags:(bass lead) after:2023-1-1 OR (name:"my patch" NOT package:NULL) lastadded:20' >"$corpus/groups.txt"
    cat >"$out/search.dict" <<'TOKENS'
"("
")"
"\""
":"
"AND "
"OR "
"NOT "
"NOT("
"kind:"
"package:"
"name:"
"tags:"
"text:"
"path:"
"before:"
"after:"
"collection:"
"recent:true"
"factory:true"
"lastadded:"
"%"
"_"
"\\"
"'"
TOKENS
elif [ "$target" = osc ]; then
    # A message of every tag the decoders read, a blob holding a message, a
    # bundle of two elements and one nested bundle.
    printf '/p\000\000,ifsdb\000\000\000\000\000\001\100\040\000\000ab\000\000\077\360\000\000\000\000\000\000\000\000\000\014/in\000,i\000\000\000\000\000\002' \
        >"$corpus/message.osc"
    printf '#bundle\000\000\000\000\000\000\000\000\001\000\000\000\014/a\000\000,i\000\000\000\000\000\005\000\000\000\034#bundle\000\000\000\000\000\000\000\000\000\000\000\000\010/b\000\000,\000\000\000' \
        >"$corpus/bundle.osc"
    cat >"$out/osc.dict" <<'TOKENS'
"#bundle\x00"
"\x00\x00\x00\x00"
"\x00\x00\x00\x08"
"\x7f\xff\xff\xff"
"\xff\xff\xff\xfc"
","
",i\x00\x00"
",f\x00\x00"
",s\x00\x00"
",b\x00\x00"
",d\x00\x00"
"/a\x00\x00"
TOKENS
elif [ "$target" = remove_html ]; then
    printf '<html><head><title>t</title></head><h3 class="x">Head</h3><p>Use <span class="messagename">bang</span> <a class="open_help">help</a><table><tr><td>1</td></tr></table><h1>big</h1></p></html>' \
        >"$corpus/page.html"
    cat >"$out/remove_html.dict" <<'TOKENS'
"<"
">"
"/"
"<h3 class=\""
"<a class=\"open_help\">"
"<span"
"<span class=\"messagename\""
"<table"
"<html"
"<h1>"
"</h1>"
"/a"
"/span"
TOKENS
elif [ "$target" = jsonreader ]; then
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

if [ $# -gt 0 ] && [ "$target" = patcher ]; then
    cd "$out"
    # Both modes at once, each single-process with its own log; the run
    # fails when either finds something. Each small block takes a 4 KB run
    # of its own in this build, and the sanitizer's allocator keeps what a
    # size class once held: the process grows to several times the heap of
    # its largest input, hence the higher memory limit.
    pids=
    for mode in json text; do
        ZOV_FUZZ_MODE=$mode "$program" -max_total_time="$1" -dict=patcher.dict -rss_limit_mb=4096 -timeout=10 \
            -artifact_prefix="$out/artifacts-patcher-$mode/" "$corpus-$mode" >"$out/patcher-$mode.log" 2>&1 &
        pids="$pids $!"
    done
    status=0
    for pid in $pids; do
        wait "$pid" || status=1
    done
    for mode in json text; do
        echo "patcher $mode: $(grep -h '^Done\|^#[0-9]*.*DONE\|ERROR\|SUMMARY' "$out/patcher-$mode.log" | tail -3)"
    done
    exit $status
elif [ $# -gt 0 ]; then
    cd "$out"
    dict=tokens.dict
    [ "$target" = binbuf ] && dict=binbuf.dict
    [ "$target" = xmltree ] && dict=xmltree.dict
    [ "$target" = remove_html ] && dict=remove_html.dict
    [ "$target" = search ] && dict=search.dict
    [ "$target" = osc ] && dict=osc.dict
    "./${target}_fuzz" -max_total_time="$1" -dict="$dict" -rss_limit_mb=2048 -timeout=10 "$corpus"
fi
