/*
 * Runs an HTTPS server on the loopback address that records requests and answers them from a
 * script, including replies that stall, break off or arrive slowly. One handler serves GET and
 * POST on the server's threads: it waits while the path is held, records the request, picks a
 * reply under the mutex and then plays it without the lock. Tests set up replies and read the
 * recorded requests from their own thread through the same mutex. One condition variable wakes
 * held requests and delayed replies, and stopping ends every such wait.
 */
#include "tools/taxserver/LocalTaxServer.h"

#include "helpers/TextEncodings.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <csignal>
#include <pthread.h>
#include <strings.h>
#include <sys/socket.h>

namespace {

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, the letter A. A "%" without two hex digits after it is
        // copied as it stands, and "+" stays a plus sign.
        int hi = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        int lo = hi >= 0 ? HexDigit(text[i + 2]) : -1;
        if (lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsServedPath(const std::string& path) {
    for (const char* served : {VersionPath, DownloadPath, UploadPath, HouseholdPath, SignValidPath})
        if (path == served)
            return true;
    return false;
}

} // namespace

std::string TRecordedRequest::Field(const std::string& name) const {
    // The first field of that name wins; an absent field and an empty one both give an empty text.
    for (const auto& [key, value] : fields)
        if (key == name)
            return value;
    return {};
}

std::vector<std::string> TRecordedRequest::Header(const std::string& name) const {
    std::vector<std::string> values;
    // Header names match in any letter case, and a repeated header gives one value for each
    // occurrence.
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            values.push_back(value);
    return values;
}

TScriptedReply TScriptedReply::ErrorPage(int status) {
    std::string code = std::to_string(status);
    return {Kind::Normal, status,
            "<html><head><TITLE>" + code + " Error</TITLE></head><body><h1>" + code +
                " Error</h1></body></html>",
            "text/html"};
}

std::vector<std::pair<std::string, std::string>> DecodeFormFields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    // Items are split before they are decoded, so an encoded "&" or "=" stays inside its value.
    // "a=1&&b" gives a with 1 and b with an empty value; the empty item between them is dropped.
    // After a closing "&" start equals the size, which substr still accepts.
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        std::string item = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t equals = item.find('=');
        if (!item.empty())
            fields.emplace_back(PercentDecode(item.substr(0, equals)),
                                equals == std::string::npos ? std::string()
                                                            : PercentDecode(item.substr(equals + 1)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return fields;
}

TLocalTaxServer::TLocalTaxServer(const TCertificateFiles& certificate)
    : server_(
          std::make_unique<httplib::SSLServer>(certificate.certificate.c_str(), certificate.key.c_str())) {
    if (!server_->is_valid())
        throw std::runtime_error("local tax server: the certificate cannot be used");
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        TRecordedRequest request;
        request.method = req.method;
        request.target = req.target;
        request.version = req.version;
        request.agent = req.get_header_value("User-Agent");
        for (const auto& header : req.headers)
            request.headers.emplace_back(header.first, header.second);
        request.body = req.body;
        request.fields = DecodeFormFields(req.body);
        TScriptedReply reply;
        {
            // Recording and choosing the reply share one lock, so queued replies are handed out in
            // the order in which the requests are recorded. The lock must end before the reply is
            // played, as the waits below take the same mutex.
            std::unique_lock lock(mutex_);
            // A held request is not recorded yet, so Requests() shows it only after LetThrough or
            // Stop. Waiting releases the mutex, and requests to other paths go on.
            stopped_.wait(lock, [this, &req] { return stopping_ || !held_.contains(req.path); });
            if (IsServedPath(req.path))
                request.check = CheckRequestBody(req.path, req.body, trust_);
            requests_.push_back(request);
            auto queue = queues_.find(req.path);
            auto standing = standing_.find(req.path);
            // A queued reply goes first, then the standing one. Without either, a served path, or
            // one whose queue has been used up, gets 500; a path that was never set up gets 404.
            const bool queued = queue != queues_.end() && !queue->second.empty();
            if (!IsServedPath(req.path) && queue == queues_.end() && standing == standing_.end()) {
                reply = {TScriptedReply::Kind::Normal, 404, "not served", "text/plain"};
            } else if (!queued && standing != standing_.end()) {
                reply = standing->second;
            } else if (!queued) {
                reply = {TScriptedReply::Kind::Normal, 500, "no reply scripted", "text/plain"};
            } else {
                reply = std::move(queue->second.front());
                queue->second.pop_front();
            }
        }
        // A stalled reply lasts until Stop; after that it is sent like a normal one.
        if (reply.kind == TScriptedReply::Kind::Stall)
            WaitForStop();
        if (reply.kind == TScriptedReply::Kind::HangUp) {
            // Both directions end here; what the server still writes goes nowhere.
            ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
            return;
        }
        if (reply.kind == TScriptedReply::Kind::Cut) {
            // The provider runs after this handler has returned and `reply` is gone, so it shares
            // ownership of the body.
            auto body = std::make_shared<std::string>(reply.body);
            res.status = reply.status;
            // Announces 100 bytes more than it sends: a body of 40 bytes is declared as 140.
            res.set_content_provider(body->size() + 100, reply.contentType,
                                     [body](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write(body->data(), body->size());
                                         return false; // closes the connection short of the length
                                     });
        } else if (reply.kind == TScriptedReply::Kind::NoLength) {
            auto body = std::make_shared<std::string>(reply.body);
            res.status = reply.status;
            // Without a declared length the provider is called again until it reports the end: the
            // first call sends the whole body, the next finds the offset at its size and finishes.
            res.set_content_provider(reply.contentType, [body](size_t offset, httplib::DataSink& sink) {
                if (offset < body->size())
                    sink.write(body->data() + offset, body->size() - offset);
                else
                    sink.done();
                return true;
            });
        } else if (reply.kind == TScriptedReply::Kind::Trickle) {
            auto body = std::make_shared<std::string>(reply.body);
            res.status = reply.status;
            res.set_content_provider(body->size(), reply.contentType,
                                     [this, body, interval = reply.interval, piece = reply.pieceSize](
                                         size_t offset, size_t, httplib::DataSink& sink) {
                                         // The pause comes before each piece. A body of 10 bytes
                                         // with pieces of 4 goes out as 4, 4 and 2; stopping
                                         // breaks it off.
                                         if (WaitForStopFor(interval))
                                             return false;
                                         sink.write(body->data() + offset, std::min(piece, body->size() - offset));
                                         return true;
                                     });
        } else {
            res.status = reply.status;
            res.set_content(reply.body, reply.contentType.c_str());
        }
    };
    server_->Post(".*", handler);
    server_->Get(".*", handler);
    // Binding before the thread starts makes the port known, and BaseURL() usable, once the
    // constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("local tax server: cannot listen on 127.0.0.1");
    thread_ = std::thread([this] {
        // The server's threads inherit this mask: a reply written to a
        // connection that a scripted reply has closed fails with EPIPE
        // instead of ending the test program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        server_->listen_after_bind();
    });
    // Returns only when the server is running, so a test can connect at once and an early Stop
    // finds something to stop.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TLocalTaxServer::~TLocalTaxServer() { Stop(); }

std::string TLocalTaxServer::BaseURL() const { return "https://127.0.0.1:" + std::to_string(port_); }

void TLocalTaxServer::Queue(const std::string& path, TScriptedReply reply) {
    std::lock_guard lock(mutex_);
    // Each queued reply answers one request, in the order of queuing.
    queues_[path].push_back(std::move(reply));
}

void TLocalTaxServer::AnswerAlways(const std::string& path, TScriptedReply reply) {
    std::lock_guard lock(mutex_);
    // Used whenever the path's queue is empty, any number of times; a later call replaces it.
    standing_[path] = std::move(reply);
}

void TLocalTaxServer::Hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert(path);
}

void TLocalTaxServer::LetThrough(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        held_.erase(path);
    }
    // Wakes all waiters, since they share the condition; those whose path is still held go back to
    // waiting.
    stopped_.notify_all();
}

void TLocalTaxServer::SetSealTrust(TSealTrust trust) {
    std::lock_guard lock(mutex_);
    // Applies to requests checked from now on; results already recorded keep their state.
    trust_ = std::move(trust);
}

std::vector<TRecordedRequest> TLocalTaxServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TLocalTaxServer::WaitForStop() {
    std::unique_lock lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_; });
}

bool TLocalTaxServer::WaitForStopFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    // True means the server is stopping, false that the time has passed.
    return stopped_.wait_for(lock, time, [this] { return stopping_; });
}

void TLocalTaxServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Must be set and announced before the join: handlers waiting on a hold, a stall or a
        // pause would otherwise keep the server thread from ending. The join itself runs without
        // the mutex, which those handlers need to wake up.
        stopping_ = true;
    }
    stopped_.notify_all();
    // After a first Stop the thread is no longer joinable, so the destructor can call Stop again
    // without effect.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}
