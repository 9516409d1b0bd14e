#pragma once
// The local tax server of the tests: HTTPS on 127.0.0.1 and a free port,
// serving the tax server's paths. Every request is recorded as it came;
// each path answers from its own queue of scripted replies.
#include "tools/taxserver/SealCheck.h"
#include "tools/taxserver/TestCertificates.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
}

// The paths the tax server serves.
inline constexpr const char* VersionPath = "/zvr/zvrversion10";
inline constexpr const char* DownloadPath = "/zvr/servletzvrdownload";
inline constexpr const char* UploadPath = "/zvr/servletzvrfirstupload";
inline constexpr const char* HouseholdPath = "/zvr/zvr_houhld";
inline constexpr const char* SignValidPath = "/zvr/zvrsignvaild";
// The updater's update list.
inline constexpr const char* UpdateListPath = "/zvr/servletzvrupdate10";

struct TRecordedRequest {
    std::string method;
    std::string target;  // the request target as sent
    std::string version; // "HTTP/1.0"
    std::string agent;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // raw
    // The body's fields in order, "%XX" decoded and nothing else ("+" stays).
    std::vector<std::pair<std::string, std::string>> fields;

    // The value of the first field of that name; empty when there is none.
    std::string Field(const std::string& name) const;
    // The values of the headers of that name (any case).
    std::vector<std::string> Header(const std::string& name) const;

    // The body as the path's protocol wants it: fields, order, seal.
    TBodyCheck check;
};

struct TScriptedReply {
    enum class Kind {
        Normal, // status and body
        Stall,  // sends nothing until the server stops
        Cut,    // announces more bytes than the body and closes after it
        NoLength, // the body without Content-Length, ended by closing
        Trickle,  // the body with its length, `pieceSize` bytes at a time, `interval` apart
        HangUp,   // reads the whole request and closes the connection without a byte of reply
    };
    Kind kind = Kind::Normal;
    int status = 200;
    std::string body;
    std::string contentType = "text/html";
    std::chrono::milliseconds interval{0};
    std::size_t pieceSize = 1;

    static TScriptedReply Text(std::string body) { return {Kind::Normal, 200, std::move(body), "text/html"}; }
    // An HTML error page with the status.
    static TScriptedReply ErrorPage(int status);
    static TScriptedReply Stalled() { return {Kind::Stall, 200, {}, "text/html"}; }
    static TScriptedReply HungUp() { return {Kind::HangUp, 200, {}, "text/html"}; }
    static TScriptedReply CutShort(std::string body) {
        return {Kind::Cut, 200, std::move(body), "text/html"};
    }
    // A file as it is downloaded.
    static TScriptedReply Binary(std::string body) {
        return {Kind::Normal, 200, std::move(body), "application/octet-stream"};
    }
    static TScriptedReply WithoutLength(std::string body) {
        return {Kind::NoLength, 200, std::move(body), "application/octet-stream"};
    }
    // Pieces of 1 KiB, 20 ms apart.
    static TScriptedReply SlowBody(std::string body) {
        return {Kind::Trickle, 200, std::move(body), "application/octet-stream", std::chrono::milliseconds(20),
                1024};
    }
    // One byte at a time, `interval` apart.
    static TScriptedReply Trickled(std::string body, std::chrono::milliseconds interval) {
        return {Kind::Trickle, 200, std::move(body), "text/html", interval, 1};
    }
};

// The "%XX"-decoded fields of a form body, in order.
std::vector<std::pair<std::string, std::string>> DecodeFormFields(const std::string& body);

class TLocalTaxServer {
public:
    // Listens on 127.0.0.1 and a free port with the certificate; raises
    // std::runtime_error when it cannot.
    explicit TLocalTaxServer(const TCertificateFiles& certificate);
    ~TLocalTaxServer();
    TLocalTaxServer(const TLocalTaxServer&) = delete;
    TLocalTaxServer& operator=(const TLocalTaxServer&) = delete;

    int Port() const { return port_; }
    // "https://127.0.0.1:" and the port.
    std::string BaseURL() const;

    // Queues a reply of the path. The tax server's paths and every path
    // queued once are served: with an empty queue they answer 500 "no reply
    // scripted"; any other path answers 404.
    void Queue(const std::string& path, TScriptedReply reply);
    // Answers the path with the reply whenever its queue is empty.
    void AnswerAlways(const std::string& path, TScriptedReply reply);
    // Requests of the path wait, unanswered, until it is let through (or the
    // server stops): a test sees what a program did before its next request.
    void Hold(const std::string& path);
    void LetThrough(const std::string& path);
    // The CA that signatures must chain to and the key that opens envelopes.
    void SetSealTrust(TSealTrust trust);
    std::vector<TRecordedRequest> Requests() const;
    // Waits for the stalled replies to end and stops listening.
    void Stop();

private:
    void WaitForStop();
    // Waits the time, or less when the server stops; true when it stopped.
    bool WaitForStopFor(std::chrono::milliseconds time);

    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, std::deque<TScriptedReply>> queues_;
    std::map<std::string, TScriptedReply> standing_;
    std::set<std::string> held_;
    std::vector<TRecordedRequest> requests_;
    TSealTrust trust_;
};
