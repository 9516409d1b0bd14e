#pragma once
// What the component stand-ins share: their own file's path and the
// registration exports.
#include "platform/ComObj.h"

#include <string>

// The absolute path of the shared module that holds `address`.
std::string ModulePathOf(const void* address);

#define COM_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
