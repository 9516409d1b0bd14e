#pragma once
// A UserInterface for tests: records what was shown and answers as told.
#include "helpers/UserInterface.h"

#include <deque>
#include <string>
#include <vector>

class ScriptedUserInterface : public UserInterface {
public:
    std::vector<MessageRequest> messages;
    std::vector<std::string> waitTexts;
    std::vector<int> passwordModes;
    std::vector<FileRequest> fileRequests;
    int waitDepth = 0;
    // The abort handler of the wait box last shown; empty when it had none.
    std::function<void()> waitAbort;
    int pendingEventRuns = 0;

    // Answers are taken first in, first out; an empty queue answers with the
    // first button of the set, a cancelled prompt.
    std::deque<int> messageAnswers;
    std::deque<std::optional<std::string>> passwordAnswers;
    std::deque<std::optional<std::string>> fileAnswers;

    // The card dialogs asked, and their answers (an empty queue cancels).
    struct CardAnswer {
        bool confirmed = true;
        std::string secret;
        int pictureCodeResult = 0;

        static CardAnswer Typed(std::string text, int pictureCode = 0) { return {true, std::move(text), pictureCode}; }
        static CardAnswer Cancel() { return {false, {}, 0}; }
    };
    std::vector<CardPromptRequest> cardPrompts;
    std::deque<CardAnswer> cardAnswers;

    int ShowMessage(const MessageRequest& request) override;
    void ShowWait(const std::string& text) override;
    void ShowWaitAbortable(const std::string& text, std::function<void()> onAbort) override;
    void HideWait() override;
    std::optional<std::string> PromptPassword(int mode) override;
    std::optional<std::string> PromptFile(const FileRequest& request) override;
    void ProcessPendingEvents() override { ++pendingEventRuns; }
    CardPromptAnswer PromptCard(const CardPromptRequest& request) override;
};

// Installs a ScriptedUserInterface for the lifetime of the guard.
class ScopedScriptedUserInterface {
public:
    ScopedScriptedUserInterface();
    ~ScopedScriptedUserInterface();
    ScriptedUserInterface& operator*() { return *ui_; }
    ScriptedUserInterface* operator->() { return ui_; }

private:
    ScriptedUserInterface* ui_;
    std::unique_ptr<UserInterface> previous_;
};
