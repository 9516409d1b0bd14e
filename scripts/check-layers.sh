#!/usr/bin/env bash
# Checks the order of the layers that the README's "Layers" describes: a
# source file outside tests includes, of the project's own headers, only
# those of its own layer and of the layers its layer may see. On top of that
# identity's core (tests too) includes nothing of exchange or returndata,
# recordmodel's widgets (tests too) nothing of helpers' widgets, and a page
# of the main window (mainwindow/pages/<page>/, tests too) no other page.
# Prints each include that breaks the order as "file:line: include (why)"
# and fails when there is one. Takes the tree's root (default: this tree).
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

# What each core layer may include besides itself, lowest layer first.
declare -A may=(
    [helpers]=""
    [platform]="helpers"
    [outside]="helpers platform"
    [recordmodel/fonts]=""
    [recordmodel]="helpers platform"
    [identity]="helpers platform outside"
    [returndata]="helpers platform outside recordmodel"
    [exchange]="helpers platform outside recordmodel identity returndata"
    [printing]="helpers platform recordmodel recordmodel/fonts returndata"
    [barcode2d]="helpers platform recordmodel recordmodel/fonts returndata printing"
    [cardreader]="helpers platform"
    [updater/proxywiz]="helpers platform"
    [updater/update]="helpers platform recordmodel returndata exchange"
    [recordmodel/widgets]="helpers platform recordmodel recordmodel/fonts"
    [helpers/widgets]="helpers platform recordmodel recordmodel/fonts recordmodel/widgets"
)
cores="helpers platform outside recordmodel recordmodel/fonts identity returndata exchange printing barcode2d"
# A folder's widgets/ sees every core layer, its own core and the shared
# widgets, but no other folder's widgets/.
for folder in identity exchange printing barcode2d updater/update updater/proxywiz; do
    may[$folder/widgets]="$cores ${may[$folder]:-} $folder recordmodel/widgets helpers/widgets"
done
# A signing module's core sees helpers and platform; its widgets/ also the
# shared widgets; the module itself its core, its widgets and what the
# modules share (modules/shared, itself a module core).
for module in modules/*/; do
    module=${module%/}
    may[$module]="helpers platform"
    may[$module/widgets]="helpers platform recordmodel/fonts recordmodel/widgets $module"
    may[$module/module]="helpers platform modules/shared $module $module/widgets"
done

# `layer PATH`: the layer a project path belongs to; "tests" for test code,
# "top" for the main window and everything below it, empty outside the order
# (tools, e2e, bench, fuzz, data) and for paths that are not the project's.
layer() {
    local path=$1
    case /$path in
    */tests/* | */testsupport/*) echo tests; return ;;
    esac
    local IFS=/
    read -r -a part <<<"$path"
    case ${part[0]} in
    mainwindow) echo top ;;
    modules | updater)
        if [[ ${part[2]:-} == widgets || ${part[2]:-} == module ]] && ((${#part[@]} > 3)); then
            echo "${part[0]}/${part[1]}/${part[2]}"
        else
            echo "${part[0]}/${part[1]}"
        fi
        ;;
    helpers | platform | outside | recordmodel | identity | returndata | exchange | printing | barcode2d | cardreader)
        if [[ ${part[1]:-} == widgets || ${part[1]:-} == fonts ]] && ((${#part[@]} > 2)); then
            echo "${part[0]}/${part[1]}"
        else
            echo "${part[0]}"
        fi
        ;;
    esac
}

broken=0
report() { # file:line, include, why
    echo "$1: $2  ($3)"
    broken=1
}

allowed() { # from, to
    [[ $1 == "$2" || $1 == top ]] && return 0
    [[ " ${may[$1]:-} " == *" $2 "* ]]
}

while IFS= read -r -d '' file; do
    from=$(layer "$file")
    [[ -z $from || $from == tests ]] && continue
    while IFS=: read -r line text; do
        included=${text#*\"}
        included=${included%%\"*}
        to=$(layer "$included")
        [[ -z $to ]] && continue
        if [[ $to == tests ]]; then
            report "$file:$line" "$text" "code outside tests includes test code"
        elif [[ $to == top ]]; then
            [[ $from == top ]] || report "$file:$line" "$text" "the main window is the top layer"
        elif ! allowed "$from" "$to"; then
            report "$file:$line" "$text" "$from comes below $to"
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find helpers platform outside recordmodel identity returndata exchange printing barcode2d \
    cardreader modules updater mainwindow -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null)

# Test code keeps two of the orders as well.
tests_including() { # folder, pattern
    grep -Hn "#include \"$2" "$1"/tests/*.cpp "$1"/tests/*.h 2>/dev/null
}
while IFS=: read -r file line text; do
    report "$file:$line" "$text" "identity's core comes before exchange and returndata"
done < <(tests_including identity 'exchange/'; tests_including identity 'returndata/')
while IFS=: read -r file line text; do
    report "$file:$line" "$text" "recordmodel/widgets comes before helpers/widgets"
done < <(tests_including recordmodel/widgets 'helpers/widgets/'
    grep -Hn '#include "helpers/widgets/' recordmodel/widgets/testsupport/*.cpp recordmodel/widgets/testsupport/*.h 2>/dev/null)
# A page works on the frame and the layers below it, never on another page.
for page in mainwindow/pages/*/; do
    page=${page%/}
    [[ -d $page ]] || continue
    while IFS=: read -r file line text; do
        [[ $text == *"\"$page/"* ]] && continue
        report "$file:$line" "$text" "a page of the main window works on the frame and the layers below, never on another page"
    done < <(grep -Hn '#include "mainwindow/pages/' "$page"/*.cpp "$page"/*.h "$page"/tests/*.cpp "$page"/tests/*.h 2>/dev/null)
done
exit $broken
