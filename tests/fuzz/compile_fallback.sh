#!/bin/sh
# Compiler launcher of the fuzz build: a source that this clang cannot
# compile (some standard-library constructs GCC accepts) is compiled by g++
# instead, uninstrumented. The JSON code itself always goes through clang.
"$@" 2>/dev/null && exit 0
shift
for a; do
    shift
    case $a in
    -fsanitize=* | -fno-sanitize*) ;;
    *) set -- "$@" "$a" ;;
    esac
done
echo "compile_fallback: g++ for $(for a; do case $a in *.cpp) echo "$a" ;; esac; done)" >&2
exec g++ "$@"
