/*
 * Answers a card prompt by building the dialog its kind names on the stack, running it modally
 * over the active window and passing its answer back.
 */
#include "identity/widgets/CardDialogs.h"

#include "helpers/widgets/QtUserInterface.h"
#include "identity/widgets/InputNHIPassword.h"
#include "identity/widgets/InputPIN.h"
#include "identity/widgets/ZVRNHICCErrorPW.h"

#include <QApplication>
#include <QLineEdit>

TSecretText TakeTypedSecret(QLineEdit& edit) {
    // The UTF-8 copy needs to be a named, writable buffer: the secret is built from its bytes, and
    // the same bytes are overwritten straight after.
    QByteArray typed = edit.text().toUtf8();
    TSecretText secret(std::string_view(typed.constData(), static_cast<size_t>(typed.size())));
    WipeSecret(typed.data(), static_cast<size_t>(typed.size()));
    edit.clear();
    return secret;
}

CardPromptAnswer ShowCardDialog(const CardPromptRequest& request) {
    switch (request.kind) {
    case CardPromptKind::PIN: {
        TfmInputPIN dialog(request.language, QApplication::activeWindow());
        return dialog.Execute();
    }
    case CardPromptKind::HealthCardPassword: {
        TfmInputPassword dialog(request.needsPictureCode, QApplication::activeWindow());
        return dialog.Execute();
    }
    case CardPromptKind::HealthCardPasswordError: {
        TfrmZVRNHICCErrorPW window(request.text, {}, QApplication::activeWindow());
        window.exec();
        // The error window collects nothing, so the caller gets a default-constructed answer, as
        // it does for a kind without a case.
        return {};
    }
    }
    return {};
}

void InstallCardDialogs() { QtUserInterface::SetCardPrompt(ShowCardDialog); }
