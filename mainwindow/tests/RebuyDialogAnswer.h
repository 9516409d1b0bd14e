#pragma once
// Answers the repurchase dialog that `open` brings up: `work` types into it
// and presses its buttons; a dialog still open afterwards is closed.
#include "mainwindow/pages/income/ZVRRebuyHouse.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QApplication>

#include <functional>

#include <gtest/gtest.h>

inline void AnswerRebuyDialog(const std::function<void()>& open, const std::function<void(TfrmRebuyHouse&)>& work) {
    DialogAnswerer answer({}, [&](QWidget& dialog) {
        auto& d = dynamic_cast<TfrmRebuyHouse&>(dialog);
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        work(d);
        if (d.isVisible())
            d.close();
    });
    open();
    EXPECT_TRUE(answer.Answered());
}
