// The built program started twice: while the first copy runs (it waits at
// the security notice) a second copy stops at the single-copy box before it
// writes its start line; once the first has ended a new copy starts.
#include "helpers/VerCtrls.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/tests/TestFolder.h"
#include "platform/tests/TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;

class SingleCopy : public ::testing::Test {
protected:
    SingleCopy() {
        // A program folder of its own, so that the copies' log and report
        // folder are theirs.
        fs::create_directory(bin);
        fs::copy_file(ZVR_PROGRAM, bin / "ZvrWin");
        fs::copy_file(fs::path(ZVR_BIN_DIR) / "MsgList.Txt", bin / "MsgList.Txt");
        fs::permissions(runtime.path(), fs::perms::owner_all);
    }
    ~SingleCopy() override {
        for (QProcess* copy : {&first, &second, &third})
            if (copy->state() != QProcess::NotRunning) {
                copy->kill();
                copy->waitForFinished();
            }
    }

    void Start(QProcess& copy) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path().string()));
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(QString::fromStdString((bin / "ZvrWin").string()), {});
        ASSERT_TRUE(copy.waitForStarted());
    }
    int StartLines() const {
        const std::string log = ReadFile((bin / "Action.Log").string());
        int count = 0;
        for (size_t at = log.find("系統啟動."); at != std::string::npos; at = log.find("系統啟動.", at + 1))
            ++count;
        return count;
    }
    // Waits until the log holds `lines` start lines; false after the time.
    bool WaitForStartLines(int lines) const {
        for (int i = 0; i < 200; ++i) {
            if (StartLines() >= lines)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    TemporaryFolder program;
    fs::path bin = program / "bin";
    TemporaryFolder runtime;
    TemporaryFolder config;
    QProcess first;
    QProcess second;
    QProcess third;
};

TEST_F(SingleCopy, ASecondStartWaitsAtTheBoxWithoutItsStartLine) {
    Start(first);
    ASSERT_TRUE(WaitForStartLines(1)) << "the first copy starts";

    Start(second);
    // The second copy waits at its box; it never reaches the start line.
    EXPECT_FALSE(second.waitForFinished(1500));
    EXPECT_EQ(StartLines(), 1);
    EXPECT_EQ(second.state(), QProcess::Running);

    first.kill();
    first.waitForFinished();
    second.kill();
    second.waitForFinished();

    Start(third);
    EXPECT_TRUE(WaitForStartLines(2)) << "the lock went with the first copy";
}

TEST(BuiltProgram, CarriesItsVersionRecord) {
    TVersionControl version;
    version.SetFileName(ZVR_PROGRAM);
    ASSERT_TRUE(version.HasRecord());
    EXPECT_EQ(GetVersionText(version), "1.05");
}

} // namespace
