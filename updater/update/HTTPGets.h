#pragma once
// THTTPGet: one HTTP(S) GET or POST at a time on a worker thread, the body
// to a file (GetFile) or as text (GetString). Events run on the owner's
// thread: OnProgress after every chunk of at most 1281 bytes (the worker
// waits until it has run), then one of OnDoneFile, OnDoneString or OnError
// after the worker has ended. With WaitThread the start operations return
// only after that event has run, letting the owner's pending events run
// meanwhile; without it the owner calls ProcessEvents until Running() is
// false.
//
// libcurl parses the URL (a port after the host counts); the scheme decides
// TLS, certificates and host names are always verified, no redirect is
// followed, and "http" and "https" are the only schemes.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class THTTPGet {
public:
    // A request's settings, copied when it starts.
    struct TSettings {
        std::string URL;
        std::string FileName;
        std::string PostQuery;
        std::string Referer;
        std::string AcceptTypes = "*/*";
        std::string Agent = "HTTPGet";
        std::string UserName;
        std::string Password;
        std::string HTTPPort;
        bool UseProxy = false;
        std::string ProxyURL;
        std::string ProxyPort;
        bool BinaryData = false;
        int TimeOut = 0; // milliseconds without data; 0: 60000
        // PEM certificates trusted besides the system's; empty: none.
        std::string CAFile;
    };
    TSettings Settings;
    bool WaitThread = false;

    std::function<void(int64_t totalSize, int64_t readed)> OnProgress;
    std::function<void(const std::string& fileName, int64_t fileSize)> OnDoneFile;
    std::function<void(const std::string& result)> OnDoneString;
    std::function<void(const std::string& result)> OnError;

    THTTPGet();
    // Aborts a running request and waits for its worker; no event follows.
    ~THTTPGet();
    THTTPGet(const THTTPGet&) = delete;
    THTTPGet& operator=(const THTTPGet&) = delete;

    // Both do nothing while a request runs.
    void GetFile();
    void GetString();
    // Asks the running worker to stop; its request ends with OnError.
    void Abort();
    bool Running() const { return worker_ != nullptr; }
    // True when the last request succeeded.
    bool Succeeded() const { return succeeded_; }

    // Runs the events the worker has queued.
    void ProcessEvents();

    struct TWorker;

private:
    std::unique_ptr<TWorker> worker_;
    std::thread thread_;
    bool succeeded_ = false;

    void Start(bool toFile);
    void Finish();
};

// The error text of an HTTP status other than 200.
std::string HTTPStatusText(long status);
