#pragma once
// What the tests of the take-over dialogs share: trimmed columns of a record
// set and presses on the lines of a check list.
#include "exchange/widgets/CheckListBox.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ReturnHousehold.h"

#include <string>
#include <vector>

inline std::vector<std::string> Trimmed(TMemoryParsing& set, const char* field) {
    std::vector<std::string> values = Column(set, field);
    for (std::string& v : values)
        v = std::string(TrimBlanks(v));
    return values;
}

// Presses the line at x, as the user does; x below 15 is on the check box.
inline void PressLine(TCheckListBox& list, int line, int x = 40) {
    const QRect at = list.visualItemRect(list.item(line));
    Click(list.viewport(), QPoint(x, at.center().y()));
}
