/*
 * Sends one form POST over HTTPS with libcurl and returns the reply body, or throws after logging
 * the reason. PostToServer splits the URL into host and request target, checks both, configures a
 * fresh handle for each call and runs it synchronously. Outgoing data and settings stay in the
 * caller's or PostToServer's own variables until the transfer ends, because libcurl keeps pointers
 * to some of them. The process-wide state here is libcurl's one-time initialisation and
 * TransportLimits, which is read anew for each request.
 */
#include "exchange/ZVRTransport.h"

#include "exchange/CurlTls.h"
#include "helpers/Cp950.h"
#include "helpers/LogUtil.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

TTransportLimits TransportLimits;

namespace {

const char* const kAgent = "HTTPClientLink";
const char* const kContentType = "Content-Type:application/x-www-form-urlencoded";

[[noreturn]] void Fail(const std::string& text) {
    AppendActionLog(text);
    throw ENetError(text);
}

// Turns a libcurl error into the exception the caller sees. The certificate case is tested first
// because it has its own message. For the rest, requestSent decides the type: ENetNoReply means
// the server may already have acted on the request, so repeating it could file it twice.
[[noreturn]] void FailTransfer(long code, const TPostSettings& settings, bool requestSent) {
    AppendActionLog("資料傳輸錯誤,請確認網路連線狀態！(" + std::to_string(code) + ")");
    if (code == CURLE_PEER_FAILED_VERIFICATION)
        throw ENetError(CertificateFailureText(code, settings.systemNotice));
    const std::string text = NetworkFailureText(code, settings.helpPage, settings.systemNotice);
    if (requestSent)
        throw ENetNoReply(text);
    throw ENetError(text);
}

// True when the request line, the header lines and every byte of the body
// went out on the connection.
bool WholeRequestSent(CURL* h, size_t bodySize) {
    curl_off_t headerBytes = 0, bodyBytes = 0;
    long requestSize = 0;
    // When libcurl cannot supply the figures, the answer is false and the failure is reported as a
    // plain ENetError.
    if (curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &requestSize) != CURLE_OK ||
        curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &bodyBytes) != CURLE_OK)
        return false;
    headerBytes = requestSize;
    // With a 500-byte body, 300 bytes uploaded gives false and 500 gives true. An empty body
    // passes the second test at once, so the header count alone decides.
    return headerBytes > 0 && bodyBytes >= static_cast<curl_off_t>(bodySize);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// A host as a name, an IPv4 or a bracketed IPv6 address, with an optional
// port; nothing that would change what libcurl connects to (user names,
// queries, fragments).
bool IsPlainHost(std::string_view host) {
    for (char c : host) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok)
            return false;
    }
    return true;
}

// The path goes on the request line as it stands: no blanks or control bytes.
bool IsSendablePath(std::string_view path) {
    for (char c : path) {
        unsigned char b = static_cast<unsigned char>(c);
        // A CR or LF here would end the request line early and let the rest pass as header lines.
        // Bytes from 0x80 up are accepted.
        if (b <= ' ' || b == 0x7F)
            return false;
    }
    return !path.empty();
}

void InitCurlOnce() {
    // Threads that post at the same time wait here until the first has finished the global set-up.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Reply {
    std::string bytes;
    size_t limit;
};

size_t AppendReply(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<Reply*>(user);
    size_t n = size * count;
    // CURLOPT_MAXFILESIZE_LARGE can refuse up front only a reply that announces its length; this
    // check also stops one that grows past the limit while arriving.
    if (reply->bytes.size() + n > reply->limit)
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    reply->bytes.append(data, n);
    return n;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// The host to connect to and the request target sent as it stands; false
// when libcurl refuses them.
bool SetTarget(CURL* h, const std::string& address, const std::string& path) {
    // The URL carries just the host and "/", while the path travels separately, so libcurl does
    // not normalise parts such as "/a/../b".
    return curl_easy_setopt(h, CURLOPT_URL, address.c_str()) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, path.c_str()) == CURLE_OK;
}

// POST over HTTP/1.0 with the agent, the header lines and the body.
void SetRequest(CURL* h, curl_slist* headers, std::string_view body) {
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl stores this pointer without copying, so body must outlive the transfer. The explicit
    // size below means the view needs no terminating zero.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
}

// https only, no redirect, the proxy (none: the system's settings), the
// limits, the time limit of the whole request (0: none) and the reply buffer.
void SetConnection(CURL* h, const std::string* proxy, long timeoutSeconds, Reply& reply) {
    SetConnectionPolicy(h, "https", proxy);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, TransportLimits.connectTimeoutSeconds);
    // Together with the next line this ends a stalled transfer: less than 1 byte per second for
    // lowSpeedSeconds. It still works when the overall time limit is 0.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, TransportLimits.lowSpeedSeconds);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(TransportLimits.maxReplyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendReply);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
}

} // namespace

TServerTarget SplitServerURL(std::string_view url) {
    // A wrong scheme raises Exception, not ENetError, and leaves no log entry.
    if (!StartsWithNoCase(url, "https://"))
        throw Exception("錯誤的 URL 型態，您輸入的 URL 為: \" " + Cp950ToUtf8(url) + " \" !!");
    std::string_view rest = url.substr(8);
    size_t slash = rest.find('/');
    size_t backslash = rest.find('\\');
    TServerTarget target;
    if (slash == std::string_view::npos || (backslash != std::string_view::npos && backslash < slash)) {
        if (backslash == std::string_view::npos)
            return target; // neither separator: no host
        target.host = rest.substr(0, backslash);
        target.path = rest.substr(backslash);
    } else {
        target.host = rest.substr(0, slash);
        target.path = rest.substr(slash);
    }
    return target;
}

std::string NetworkFailureText(long code, const std::string& helpPage, const std::string& systemNotice) {
    return "網路連線失敗，請確認您的網路設定，是否設有防火牆或被防毒軟體阻擋，"
           "或確認您的傳輸加密設定是否為TLS，細節說明請見報稅網站" +
           helpPage + "，或洽貴單位資訊人員！(錯誤代碼：" + std::to_string(code) + ")\n\r" + systemNotice;
}

std::string CertificateFailureText(long code, const std::string& systemNotice) {
    return "無法驗證報稅主機之憑證，連線已中止：可能是電腦的日期時間不正確，或連線被其他程式或網路設備攔截，"
           "請確認後再試，或洽貴單位資訊人員！(錯誤代碼：" +
           std::to_string(code) + ")\n\r" + systemNotice;
}

std::string PostToServer(std::string_view url, std::string_view body, const TPostSettings& settings,
                         long* status) {
    const TServerTarget target = SplitServerURL(url);
    InitCurlOnce();
    CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        Fail("啟動網際網路連線失敗！");
    // Covers a URL without any separator after the scheme, as well as one whose host part is
    // empty. It must precede IsPlainHost, which accepts an empty host.
    if (target.host.empty())
        Fail("關聯目標地址或者域名以及服務IP錯誤！");
    const std::string address = "https://" + target.host + "/";
    if (!IsPlainHost(target.host) || !IsSendablePath(target.path) ||
        !SetTarget(curl.get(), address, target.path))
        Fail("關聯要下載的內容名字錯誤！");
    HeaderList headers(curl_slist_append(nullptr, kContentType), curl_slist_free_all);
    // "Accept:" with no value keeps libcurl from sending its own.
    if (!headers || !curl_slist_append(headers.get(), "Accept:"))
        Fail("啟動網際網路連線失敗！");

    const std::string extraCA = settings.extraCAFile;
    const std::string proxy = settings.proxyHost + ":" + settings.proxyPort;
    // Both host and port are needed; with either one empty a null pointer is passed and the
    // half-filled proxy text is ignored.
    const bool useProxy = !settings.proxyHost.empty() && !settings.proxyPort.empty();
    Reply reply{{}, TransportLimits.maxReplyBytes};
    SetRequest(curl.get(), headers.get(), body);
    SetVerification(curl.get(), extraCA);
    // A negative time limit becomes 0, meaning no overall limit.
    SetConnection(curl.get(), useProxy ? &proxy : nullptr, std::max(settings.timeoutSeconds, 0L), reply);

    CURLcode result = curl_easy_perform(curl.get());
    // IsPlainHost checks characters, not structure, so a host such as "a:b:c" gets this far and is
    // rejected when libcurl parses the URL.
    if (result == CURLE_URL_MALFORMAT)
        Fail("關聯要下載的內容名字錯誤！");
    if (result != CURLE_OK)
        FailTransfer(static_cast<long>(result), settings, WholeRequestSent(curl.get(), body.size()));
    // Written only after a complete transfer; on any failure the caller's value stays unchanged.
    if (status)
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, status);
    return std::move(reply.bytes);
}
