#pragma once
// Posting a form-encoded body to the tax server over HTTPS (libcurl): one
// request a call, certificates always verified, the reply body handed back
// byte for byte whatever the HTTP status.
#include "helpers/Exception.h"
#include "helpers/NetError.h"

#include <cstddef>
#include <string>
#include <string_view>

// A network failure after the whole request went out: the reply is missing
// or cut, so what the server did with the request is unknown.
ZVR_DECLARE_EXCEPTION(ENetNoReply, ENetError);

// Limits of every request; a request that breaks one fails as a network
// failure. Tests shorten them. The time limit of a whole request is one of
// its settings (TPostSettings::timeoutSeconds).
struct TTransportLimits {
    long connectTimeoutSeconds = 30;
    long lowSpeedSeconds = 60; // under 1 byte a second for this long
    size_t maxReplyBytes = size_t(64) << 20;
};
extern TTransportLimits TransportLimits;

// What a request takes from the settings.
struct TPostSettings {
    std::string proxyHost; // used only together with proxyPort
    std::string proxyPort;
    std::string extraCAFile;  // PEM certificates trusted besides the system's; empty: none
    std::string helpPage;     // the help page the network-failure text names
    std::string systemNotice; // appended to the network-failure text
    long timeoutSeconds = 0;  // the whole request, connection to last byte; 0: no limit
};

// The two parts of a server URL: the host (with an optional ":port") and the
// path as it is sent, beginning with "/" or "\".
struct TServerTarget {
    std::string host;
    std::string path;
};

// Splits a URL whose scheme is "https://" in any case at the first "/", or
// at a backslash that comes before it (no "/" and no backslash: empty host).
// Any other scheme raises Exception "錯誤的 URL 型態，您輸入的 URL 為: \" URL \" !!".
TServerTarget SplitServerURL(std::string_view url);

// The network-failure text with the error code, LF CR and the system notice.
std::string NetworkFailureText(long code, const std::string& helpPage, const std::string& systemNotice);
// The text of a server whose certificate could not be verified (libcurl's
// code 60): no network fault, so the text says what failed, with the code,
// LF CR and the system notice.
std::string CertificateFailureText(long code, const std::string& systemNotice);

// Posts `body` (none when empty) with the header line
// "Content-Type:application/x-www-form-urlencoded", agent "HTTPClientLink",
// HTTP/1.0, and returns the whole reply body. A bad URL raises as
// SplitServerURL does; every other failure is written to the action log and
// raised as ENetError. Blocks until the reply is complete, or until the
// request's time limit ends it (code 28 in the network-failure text).
// A failure once the whole request has been sent raises ENetNoReply.
// The HTTP status of the reply goes to `status` when one is given.
std::string PostToServer(std::string_view url, std::string_view body, const TPostSettings& settings,
                         long* status = nullptr);
