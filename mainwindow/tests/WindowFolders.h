#pragma once
// The report and temp folders of a main-window test: temporary folders of
// their own while the test runs, the previous ones afterwards.
#include "helpers/ZVRFolders.h"
#include "platform/tests/TestEnvironment.h"

#include <string>

class TWindowFolders {
public:
    TWindowFolders() : savedPrnDataDir_(PrnDataDir), savedTempDir_(TempDir) {
        PrnDataDir = reports.path().string() + "/";
        TempDir = temp.path().string() + "/";
    }
    ~TWindowFolders() {
        PrnDataDir = savedPrnDataDir_;
        TempDir = savedTempDir_;
    }
    TWindowFolders(const TWindowFolders&) = delete;
    TWindowFolders& operator=(const TWindowFolders&) = delete;

    TemporaryFolder reports;
    TemporaryFolder temp;

private:
    std::string savedPrnDataDir_, savedTempDir_;
};
