#!/usr/bin/env bash
# Tests of cmake/check_layers.cmake on small source trees: includes downwards and listed
# exceptions pass; an include upwards fails, from a layer and from its tests, and names the
# file; a layer below a folder ("ui/controls") is told apart from its parent.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
errors=0
layers="platform|xml|foundation|data|threads|pipes|ui/controls|ui/objects"

# check <tree> <exceptions>: the check's output in $work/out, its exit code as result.
check() {
    cmake -DVY_SOURCE_DIR="$1" -DVY_LAYERS="$layers" -DVY_LAYER_EXCEPTIONS="$2" \
        -P "$here/cmake/check_layers.cmake" >"$work/out" 2>&1
}

expect() {  # expect <description> <command...>
    local what=$1
    shift
    if ! "$@"; then
        echo "FAILED: $what"
        cat "$work/out"
        errors=$((errors + 1))
    fi
}

source_file() {  # source_file <tree> <path> <included paths...>
    local file="$1/$2"
    shift 2
    mkdir -p "$(dirname "$file")"
    : >"$file"
    for included in "$@"; do echo "#include \"$included\"" >>"$file"; done
}

tree="$work/good"
source_file "$tree" xml/node.h "foundation/result_codes.h" "local.h"
source_file "$tree" foundation/text.cpp "foundation/text.h" "xml/node.h" "platform/handle.h"
source_file "$tree" pipes/pipe.cpp "threads/message.h" "data/data.h"
source_file "$tree" ui/objects/view.cpp "ui/controls/button.h"
source_file "$tree" tests/pipes/pipe_test.cpp "pipes/pipe.h" "threads/message.h" "fake.h"
source_file "$tree" fuzz/fuzz_any.cpp "ui/objects/view.h"
expect "downward includes and a listed exception pass" check "$tree" "xml>foundation/result_codes.h"
check "$tree" "" && { echo "FAILED: without the exception the XML tree may not include the foundation"; errors=$((errors + 1)); }
expect "the unlisted include is named" grep -q 'xml/node.h: includes "foundation/result_codes.h"' "$work/out"

for case in "threads/pool.cpp:pipes/pipe.h" "tests/xml/node_test.cpp:foundation/text.h" \
            "ui/controls/button.h:ui/objects/view.h" "platform/handle.h:xml/node.h"; do
    tree="$work/bad_$(echo "${case%%:*}" | tr '/.' '__')"
    source_file "$tree" "${case%%:*}" "${case#*:}"
    if check "$tree" ""; then
        echo "FAILED: ${case%%:*} including ${case#*:} passed"
        errors=$((errors + 1))
    fi
    expect "the violation in ${case%%:*} is named" grep -q "${case%%:*}: includes \"${case#*:}\"" "$work/out"
done

[ "$errors" = 0 ] || exit 1
echo "layer check tests passed"
