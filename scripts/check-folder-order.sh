#!/usr/bin/env bash
# Checks that the folders keep their order, a folder's widgets/ counting as
# the layer above it: no core folder includes a widgets/ header of another
# folder, identity's core includes neither exchange nor returndata, and
# recordmodel/widgets includes nothing of helpers/widgets, and a page of the
# main window (mainwindow/pages/<page>/) includes no other page. Prints each
# include that breaks the order; fails when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

broken=0
report() { # file, line, why
    echo "$1: $2  ($3)"
    broken=1
}

# `includes FOLDER PATTERN`: the #include lines of the folder's own sources
# (tests included, sub-folders not) naming PATTERN.
includes() {
    grep -Hn "#include \"$2" "$1"/*.cpp "$1"/*.h "$1"/tests/*.cpp "$1"/tests/*.h 2>/dev/null
}

for folder in recordmodel helpers platform returndata exchange identity printing barcode2d outside; do
    [[ -d $folder ]] || continue
    while IFS=: read -r file line text; do
        [[ $text == *"\"$folder/widgets/"* ]] && continue
        report "$file:$line" "$text" "a core file includes a widgets/ header of another folder"
    done < <(includes "$folder" '[a-z0-9]*/widgets/' | grep -v '/tests/')
done
while IFS=: read -r file line text; do
    report "$file:$line" "$text" "identity's core comes before exchange and returndata"
done < <(includes identity 'exchange/'; includes identity 'returndata/')
while IFS=: read -r file line text; do
    report "$file:$line" "$text" "recordmodel/widgets comes before helpers/widgets"
done < <(includes recordmodel/widgets 'helpers/widgets/'; includes recordmodel/widgets/testsupport 'helpers/widgets/')
for page in mainwindow/pages/*/; do
    page=${page%/}
    [[ -d $page ]] || continue
    while IFS=: read -r file line text; do
        [[ $text == *"\"$page/"* ]] && continue
        report "$file:$line" "$text" "a page of the main window works on the frame and the layers below, never on another page"
    done < <(includes "$page" 'mainwindow/pages/')
done
exit $broken
