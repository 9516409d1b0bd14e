/*
 * Null until installed, so callers need InstallFrontEndSigner to run first.
 */
#include "identity/LoginSigner.h"

TLoginSigner* LoginSigner = nullptr;
