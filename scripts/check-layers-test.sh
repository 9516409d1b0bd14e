#!/usr/bin/env bash
# Runs check-layers.sh on small trees of its own: the includes the order
# allows pass, each kind of include it forbids is named with its file and
# line, in the flat main window and in its page folders alike.
set -uo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0

put() { # file, include...
    local file=$tree/$1
    shift
    mkdir -p "$(dirname "$file")"
    for include in "$@"; do echo "#include \"$include\""; done >"$file"
}

# Includes the order allows.
put helpers/widgets/A.cpp recordmodel/widgets/JDBEdit.h recordmodel/fonts/ProgramFont.h helpers/ZVRLib.h
put outside/P7Client.cpp platform/components/P7Client_TLB.h platform/ComObj.h
put returndata/ZVRDataModule.h platform/components/GCACtrl.h recordmodel/DataParsing.h
put identity/widgets/B.cpp exchange/ZVRIO.h helpers/widgets/QtUserInterface.h
put mainwindow/ZVRMain.cpp identity/widgets/ZVRPayBackAcc.h barcode2d/widgets/Form2D.h
put mainwindow/pages/income/ZVRIncomeDialog.cpp mainwindow/ZVRMain.h printing/widgets/Preview.h
put modules/ovexcom/module/WlkOvexCOM.cpp modules/shared/SingleClassModule.h modules/ovexcom/widgets/OvexDialogs.h
put returndata/tests/ModuleFixture.h identity/GCACtrl.h mainwindow/ZVRMain.h
put tools/taxserver/TryOutServer.cpp mainwindow/ZvrWinRules.h
put mainwindow/pages/filing/tests/H.cpp mainwindow/pages/filing/ZVRMainUpload.h mainwindow/ZVRFilingParts.h
output=$("$check" "$tree")
if [[ $? -ne 0 || -n $output ]]; then
    echo "allowed includes were reported:"
    echo "$output"
    failed=1
fi

# Each include the order forbids, as the check names it.
put helpers/Late.h mainwindow/pages/income/ZVRIncomeDialog.h
put outside/NHIICC.cpp identity/NHIICCLib_TLB.h
put returndata/FCardRecord.h identity/FCARDInterFace.h
put barcode2d/BarcodeReturn.cpp exchange/ZVRTransport.h
put printing/Core.cpp printing/ReceiptFamily.h helpers/widgets/WaitBox.h
put recordmodel/widgets/C.h helpers/widgets/D.h
put exchange/widgets/E.cpp printing/widgets/Preview.h
put returndata/F.cpp returndata/tests/ModuleFixture.h
put modules/rusktax/module/RuskTax3.cpp modules/ovexcom/Ovex.h
put identity/tests/G.cpp returndata/ZVRDataModule.h
put mainwindow/pages/print/ZVRMainPrintPage.cpp mainwindow/pages/filing/ZVRMainFilingPage.h
output=$("$check" "$tree")
status=$?
expected=(
    'helpers/Late.h:1: #include "mainwindow/pages/income/ZVRIncomeDialog.h"  (the main window is the top layer)'
    'outside/NHIICC.cpp:1: #include "identity/NHIICCLib_TLB.h"  (outside comes below identity)'
    'returndata/FCardRecord.h:1: #include "identity/FCARDInterFace.h"  (returndata comes below identity)'
    'barcode2d/BarcodeReturn.cpp:1: #include "exchange/ZVRTransport.h"  (barcode2d comes below exchange)'
    'printing/Core.cpp:2: #include "helpers/widgets/WaitBox.h"  (printing comes below helpers/widgets)'
    'recordmodel/widgets/C.h:1: #include "helpers/widgets/D.h"  (recordmodel/widgets comes below helpers/widgets)'
    'exchange/widgets/E.cpp:1: #include "printing/widgets/Preview.h"  (exchange/widgets comes below printing/widgets)'
    'returndata/F.cpp:1: #include "returndata/tests/ModuleFixture.h"  (code outside tests includes test code)'
    'modules/rusktax/module/RuskTax3.cpp:1: #include "modules/ovexcom/Ovex.h"  (modules/rusktax/module comes below modules/ovexcom)'
    'identity/tests/G.cpp:1: #include "returndata/ZVRDataModule.h"  (identity'"'"'s core comes before exchange and returndata)'
    'mainwindow/pages/print/ZVRMainPrintPage.cpp:1: #include "mainwindow/pages/filing/ZVRMainFilingPage.h"  (a page of the main window works on the frame and the layers below, never on another page)'
)
if [[ $status -ne 1 ]]; then
    echo "forbidden includes did not fail the check (status $status)"
    failed=1
fi
for line in "${expected[@]}"; do
    if ! grep -qxF -- "$line" <<<"$output"; then
        echo "not reported: $line"
        failed=1
    fi
done
if [[ $(wc -l <<<"$output") -ne ${#expected[@]} ]]; then
    echo "reported more than the forbidden includes:"
    echo "$output"
    failed=1
fi
exit $failed
