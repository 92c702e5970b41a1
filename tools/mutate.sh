#!/bin/sh
# Changes one thing at a time in a game's code and runs that game's tests on each change, to find
# changes the tests let through:
#
#   sh tools/mutate.sh GAME [--window] [--every N] [--list] [FILE...]
#
# GAME is a game folder (moonguard, turret, skirmish, rockfield, antcannon). FILEs default to every
# .cpp file of the game outside its tests. Each change is one of: a comparison, arithmetic or logical
# operator swapped for its neighbour (< and <=, == and !=, + and -, && and ||, ++ and --, ...), a
# whole number raised by one, or two neighbouring statements swapped. A change that does not build
# is skipped; one that builds and passes every test of the game "survived" and is listed with its
# line. --window runs the game's real-window tests too (slow); --every N tries only every Nth change.
# --list only prints the changes it would try. The source is restored after every change and when
# the script is stopped.
set -eu
cd "$(dirname "$0")/.."

game="${1:-}"
[ -n "$game" ] && [ -f "$game/CMakeLists.txt" ] || {
    echo "usage: sh tools/mutate.sh GAME [--window] [--every N] [--list] [FILE...]" >&2
    exit 2
}
shift
window=OFF
every=1
list_only=no
files=""
while [ $# -gt 0 ]; do
    case "$1" in
        --window) window=ON ;;
        --every) every="$2"; shift ;;
        --list) list_only=yes ;;
        *) files="$files $1" ;;
    esac
    shift
done
[ -n "$files" ] || files=$(ls "$game"/*.cpp)

# Lists the changes of one file, one a line: LINE<TAB>COLUMN<TAB>FROM<TAB>TO, where COLUMN 0 and FROM
# "swap" mean "swap this line with the next".
list_changes() {
    awk '
    function emit(col, from, to) { printf "%d\t%d\t%s\t%s\n", NR, col, from, to }
    {
        line = $0
        code = line
        cut = index(code, "//")
        if (cut > 0) code = substr(code, 1, cut - 1)
        if (code ~ /^[ \t]*(#|\*|\/\*)/) { prev = ""; next }
        n = length(code)
        i = 1
        while (i <= n) {
            two = substr(code, i, 2)
            one = substr(code, i, 1)
            if (two == "<<" || two == ">>" || two == "->" || two == "::") { i += 2; continue }
            if (two == "<=") { emit(i, "<=", "<"); i += 2; continue }
            if (two == ">=") { emit(i, ">=", ">"); i += 2; continue }
            if (two == "==") { emit(i, "==", "!="); i += 2; continue }
            if (two == "!=") { emit(i, "!=", "=="); i += 2; continue }
            if (two == "&&") { emit(i, "&&", "||"); i += 2; continue }
            if (two == "||") { emit(i, "||", "&&"); i += 2; continue }
            if (two == "++") { emit(i, "++", "--"); i += 2; continue }
            if (two == "--") { emit(i, "--", "++"); i += 2; continue }
            if (two == "+=") { emit(i, "+=", "-="); i += 2; continue }
            if (two == "-=") { emit(i, "-=", "+="); i += 2; continue }
            if (two == "*=" || two == "/=") { i += 2; continue }
            if (one == "<") { emit(i, "<", "<="); i++; continue }
            if (one == ">") { emit(i, ">", ">="); i++; continue }
            if (one == "+") { emit(i, "+", "-"); i++; continue }
            if (one == "-") { emit(i, "-", "+"); i++; continue }
            if (one ~ /[0-9]/ && (i == 1 || substr(code, i - 1, 1) !~ /[A-Za-z_0-9]/)) {
                j = i
                while (j <= n && substr(code, j, 1) ~ /[0-9]/) j++
                if (substr(code, j, 1) !~ /[A-Za-z_xX]/) {
                    number = substr(code, i, j - i)
                    emit(i, number, number + 1)
                }
                i = j
                continue
            }
            i++
        }
        # Two neighbouring statements of the same depth, each on one line, may swap.
        indent = code; sub(/[^ \t].*/, "", indent)
        if (prev != "" && indent != "" && prev_indent == indent && code ~ /;[ \t]*$/ && prev ~ /;[ \t]*$/ &&
            code !~ /^[ \t]*return/ && prev !~ /^[ \t]*return/)
            printf "%d\t0\tswap\tswap\n", NR - 1
        prev = code; prev_indent = indent
    }' "$1"
}

# Writes the file with one change applied.
apply_change() { # FILE LINE COLUMN FROM TO
    awk -v L="$2" -v C="$3" -v F="$4" -v T="$5" '
    F == "swap" && NR == L { held = $0; next }
    F == "swap" && NR == L + 1 { print; print held; next }
    F != "swap" && NR == L { $0 = substr($0, 1, C - 1) T substr($0, C + length(F)) }
    { print }' "$1"
}

if [ "$list_only" = yes ]; then
    for f in $files; do list_changes "$f" | sed "s|^|$f:|"; done
    exit 0
fi

build=build-mutate
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARCADE_BENCHMARKS=OFF \
    -DARCADE_WINDOW_TESTS="$window" >/dev/null

# The game's test programs, as registered in its tests folder.
tests=$(sed -n 's/^arcade_headless_test(\([a-z_]*\).*/\1/p' "$game/tests/CMakeLists.txt")
[ "$window" = ON ] && tests="$tests $(sed -n 's/^arcade_window_test(\([a-z_]*\).*/\1/p' "$game/tests/CMakeLists.txt")"
targets=$(for t in $tests; do printf ' --target %s' "$t"; done)

# Builds the game's tests and runs each; status 0 when all pass.
run_tests() {
    # shellcheck disable=SC2086
    cmake --build "$build" -j"$jobs" $targets >/dev/null 2>&1 || return 2
    for t in $tests; do
        timeout 300 "$build/$game/tests/$t" >/dev/null 2>&1 || return 1
    done
    return 0
}

echo "== $game: the unchanged code must pass its tests first =="
if ! run_tests; then
    echo "the tests fail without any change; fix that first" >&2
    exit 1
fi

backup=""
restore() { [ -n "$backup" ] && [ -f "$backup" ] && cp "$backup" "$current" && rm -f "$backup"; backup=""; }
trap 'restore; exit 130' INT TERM HUP

killed=0 survived=0 unbuilt=0 count=0
survivors=""
for current in $files; do
    changes=$(list_changes "$current")
    [ -n "$changes" ] || continue
    printf '%s\n' "$changes" > "$build/changes.txt"
    while IFS="$(printf '\t')" read -r line col from to; do
        count=$((count + 1))
        [ $((count % every)) -eq 0 ] || continue
        backup=$(mktemp)
        cp "$current" "$backup"
        apply_change "$backup" "$line" "$col" "$from" "$to" > "$current"
        where="$current:$line: $from -> $to"
        [ "$from" = swap ] && where="$current:$line: swapped with the next line"
        set +e
        run_tests
        result=$?
        set -e
        restore
        case $result in
            0) survived=$((survived + 1)); survivors="$survivors
  $where  [$(sed -n "${line}p" "$current" | sed 's/^[ \t]*//')]"
               echo "SURVIVED $where" ;;
            1) killed=$((killed + 1)); echo "caught   $where" ;;
            *) unbuilt=$((unbuilt + 1)) ;;
        esac
    done < "$build/changes.txt"
done
# Leave the build matching the unchanged source.
run_tests >/dev/null 2>&1 || true

echo "== $game: $killed caught, $survived survived, $unbuilt did not build =="
[ -z "$survivors" ] || printf 'survivors:%s\n' "$survivors"
