#pragma once
// Runs the program entry on the real data module and registry layer in a
// program folder of its own, with scripted notices, dialogs, clock, version
// check and script starter that record what the entry asked of them.
#include "helpers/CusDialog.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/tests/TestFolder.h"
#include "mainwindow/ZvrWin.h"
#include "platform/SingleInstance.h"
#include "returndata/RegistrySettings.h"
#include "returndata/tests/ModuleFixture.h"

#include <QWidget>

#include <sstream>

class EntryFixture : public ModuleFixture {
protected:
    EntryFixture() {
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        AccessibleVersion = false;
        AccessibleMode.clear();
        HouseholdAddrEditable = false;
    }
    // The tests after these look messages up by key: the list goes with the fixture. What a login
    // left (its ID number becomes the return's in the main window) goes too.
    ~EntryFixture() override {
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/no-message-list");
        ClearLoginState();
    }

    // What the doubles answer.
    int attentionResult = mrOk;
    bool chooseAccessible = false;
    std::string versionReply;
    bool startUpResult = false;
    std::function<void()> duringStartUp;
    TDateTime today = EncodeDate(2017, 5, 20);
    bool startSucceeds = true;

    // What they were asked.
    int attentionShown = 0;
    int tlsShown = 0;
    int versionChecks = 0;
    bool waitShownDuringCheck = false;
    int startUpShown = 0;
    int loopsRun = 0;
    bool maximisedInLoop = false;
    std::vector<std::string> started; // program, arguments and folder, joined by "|"

    TZvrWinServices Doubles() {
        TZvrWinServices services;
        services.ShowAttention = [this] {
            ++attentionShown;
            AccessibleVersion = chooseAccessible;
            return attentionResult;
        };
        services.ShowTLSMsg = [this] { ++tlsShown; };
        services.CheckVersion = [this] {
            ++versionChecks;
            waitShownDuringCheck = ui->waitDepth > 0;
            return versionReply;
        };
        services.ShowStartUp = [this] {
            ++startUpShown;
            if (duringStartUp)
                duringStartUp();
            return startUpResult;
        };
        services.RunMessageLoop = [this](QWidget& window) {
            ++loopsRun;
            maximisedInLoop = window.isVisible() && window.isMaximized();
            window.close();
        };
        services.Now = [this] { return today; };
        services.StartDetached = [this](const std::string& program, const std::vector<std::string>& arguments,
                                        const std::string& folder) {
            std::string call = program;
            for (const std::string& argument : arguments)
                call += "|" + argument;
            started.push_back(call + "|" + folder);
            return startSucceeds;
        };
        return services;
    }

    int Run() { return RunProgramEntry(Doubles()); }

    // The answers to the questions, in order (Yes or No).
    void Answer(std::initializer_list<int> answers) { ui->messageAnswers.assign(answers); }

    // The texts of the action log's lines, without time and program name.
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        std::istringstream log(ReadFile(ExeDir + "Action.Log"));
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            size_t afterTime = line.find(' ');
            size_t afterName = afterTime == std::string::npos ? afterTime : line.find(' ', afterTime + 1);
            texts.push_back(afterName == std::string::npos ? line : line.substr(afterName + 1));
        }
        return texts;
    }
    int LogCount(const std::string& text) const {
        int count = 0;
        for (const std::string& line : LogTexts())
            count += line == text;
        return count;
    }

    static std::string Setting(const std::string& name) { return TRegistrySettings().ReadSetting(name); }
    static void StoreSetting(const std::string& name, const std::string& value) {
        TRegistrySettings().WriteSetting(name, value);
    }
    // The settings of a user who ran this release before.
    static void StoreInstalledRelease() {
        StoreSetting("TLSMsg", "True");
        StoreSetting("Version", "1430");
        StoreSetting("Date", "1060518");
    }

    TemporaryFolder runtime;
    ScopedEnvironment runtimeDir{"XDG_RUNTIME_DIR", runtime.path().string()};
};
