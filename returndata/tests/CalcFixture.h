#pragma once
// A main data module with a scripted user interface and a household builder,
// for the tests of the computation.
#include "helpers/ScriptedUserInterface.h"
#include "returndata/CalcState.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <gtest/gtest.h>

#include <memory>

class CalcFixture : public ::testing::Test {
protected:
    CalcFixture() : module_(std::make_unique<TdmZVRMain>()), dm(*module_), home(dm) {}

    TCalcState& state() { return CalcState(dm); }

    ScopedScriptedUserInterface ui;

private:
    std::unique_ptr<TdmZVRMain> module_;

protected:
    TdmZVRMain& dm;
    THousehold home;
};
