#pragma once
// The upper-case input of an edit (CharCase ecUpperCase): letters typed or
// pasted show and stay in upper case, the cursor where it was.
#include <QLineEdit>

void SetUpperCaseInput(QLineEdit& edit);
