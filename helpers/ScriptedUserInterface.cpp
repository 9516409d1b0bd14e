/*
 * Plays the user from prepared queues. Each message or prompt is recorded before an answer is
 * looked up, so one that finds its queue empty can still be checked afterwards. Every kind of
 * prompt has its own queue, so answers must be in order within a kind but not across kinds. The
 * scoped guard installs such an object and puts the earlier interface back at its end.
 */
#include "helpers/ScriptedUserInterface.h"

int ScriptedUserInterface::ShowMessage(const MessageRequest& request) {
    messages.push_back(request);
    if (!messageAnswers.empty()) {
        int answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    return DefaultModalResult(request.buttons);
}

void ScriptedUserInterface::ShowWait(const std::string& text) {
    waitTexts.push_back(text);
    ++waitDepth;
}

void ScriptedUserInterface::ShowWaitAbortable(const std::string& text, std::function<void()> onAbort) {
    ShowWait(text);
    // The handler is only stored; a test calls it to act as the user who aborts.
    waitAbort = std::move(onAbort);
}

void ScriptedUserInterface::HideWait() {
    // A surplus call leaves the depth at 0 instead of making it negative.
    if (waitDepth > 0)
        --waitDepth;
}

std::optional<std::string> ScriptedUserInterface::PromptPassword(int mode) {
    passwordModes.push_back(mode);
    if (passwordAnswers.empty())
        return std::nullopt;
    // Copied before the pop destroys the element. A queued nullopt cancels just as an empty queue
    // does.
    auto answer = passwordAnswers.front();
    passwordAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedUserInterface::PromptFile(const FileRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty())
        return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

CardPromptAnswer ScriptedUserInterface::PromptCard(const CardPromptRequest& request) {
    cardPrompts.push_back(request);
    CardPromptAnswer answer;
    if (cardAnswers.empty())
        return answer;
    // This is a reference into the queue, so every field must be read before pop_front.
    const CardAnswer& scripted = cardAnswers.front();
    answer.confirmed = scripted.confirmed;
    answer.secret = TSecretText(scripted.secret);
    answer.pictureCodeResult = scripted.pictureCodeResult;
    cardAnswers.pop_front();
    return answer;
}

ScopedScriptedUserInterface::ScopedScriptedUserInterface() {
    auto ui = std::make_unique<ScriptedUserInterface>();
    // The plain pointer is taken first because the next statement gives the ownership away.
    ui_ = ui.get();
    previous_ = InstallUserInterface(std::move(ui));
}

// Guards must end in the reverse order of their creation, or an older interface would replace a
// newer one.
ScopedScriptedUserInterface::~ScopedScriptedUserInterface() { InstallUserInterface(std::move(previous_)); }
