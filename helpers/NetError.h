#pragma once
// The failure of a network exchange with the tax server, or of the making
// of what is sent there.
#include "helpers/Exception.h"

// Every network or server failure of the exchange, and of the making of
// what it sends; its text is shown as it stands.
ZVR_DECLARE_EXCEPTION(ENetError, Exception);
