#pragma once
// The TLS and connection settings that every request of the program puts
// on its libcurl handle: the peer and its name verified under TLS 1.2 or
// later, an extra CA trusted besides the system's certificates, only the
// named protocols, no redirect followed, and the proxy.
#include <curl/curl.h>

#include <string>

// Verifies peer and host name, TLS 1.2 or later; `extraCA` (a PEM file, kept
// alive by the caller while the handle is used) is trusted besides the
// system's certificates when not empty.
void SetVerification(CURL* h, const std::string& extraCA);

// No signals, only `protocols` ("https" or "http,https"), no redirect, and
// the proxy "host:port" (nullptr: libcurl's environment settings apply).
// `proxy` is kept alive by the caller.
void SetConnectionPolicy(CURL* h, const char* protocols, const std::string* proxy);
