#pragma once
// The start-up dialog as the program shows it: TfrmStartUp with the hooks
// the program gives, shown modally.
//
// The login steps of "下一步" and the first actions of the action page come
// with their own units as defaults of TStartUpHooks. Until a hook has its
// default there, the interim steps below stand in: the ID number and the
// name of a new return for the household and 2D logins, which need neither
// a card nor the tax server (the household number is not checked), with the
// statement of rights and duties. The card and certificate logins and the
// other first actions say that they are not available yet.
#include "identity/widgets/ZVRStartUp.h"

#include <functional>
#include <string>

// The hooks of the program: links through `openUrl`, the web addresses of
// the settings, the defaults of TStartUpHooks and the interim steps where a
// hook has no default.
TStartUpHooks ProgramStartUpHooks(std::function<void(const std::string& url)> openUrl);

// Shows the start-up dialog modally; true when it closed with OK.
bool ShowProgramStartUp(std::function<void(const std::string& url)> openUrl);

// "下一步" of the household and 2D logins of a new return: the filing mode,
// the identity method, the ID number, then the name and the terms, after
// which the dialog closes with OK on an empty return.
void InterimLoginStep(TfrmStartUp& form);
// The first action "7.直接進入系統，建立新資料" of those logins: on to the ID
// number of a new return.
void InterimFirstAction(TfrmStartUp& form, const QString& button);

// The notice of a login or action that is not available yet.
inline constexpr const char* NotAvailableYetText = "此項功能尚未提供，請改用「身分證統一編號+戶口名簿戶號」或「二維申報」建立新資料。";
