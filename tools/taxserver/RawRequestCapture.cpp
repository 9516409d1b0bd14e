/*
 * The constructor opens the listener and starts a thread that takes a single client, reads its
 * request over TLS into request_ and writes the fixed reply. Request() and the destructor join
 * that thread, and request_ is handed out only after the join, so it needs no lock. When no client
 * comes within ten seconds the thread ends and the request stays empty.
 */
#include "tools/taxserver/RawRequestCapture.h"

#include "tools/taxserver/LoopbackSocket.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace {

// The length the request's head announces, 0 when none.
size_t ContentLength(const std::string& head) {
    // The 17 characters skipped are the line break and "Content-Length:"; strtoul passes over the
    // space that follows, so " 20" gives 20.
    size_t at = head.find("\r\nContent-Length:");
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 17, nullptr, 10);
}

} // namespace

TRawRequestCapture::TRawRequestCapture(const TCertificateFiles& certificate, std::string reply)
    : reply_(std::move(reply)) {
    TLoopbackListener listener = ListenOnLoopback("raw capture");
    listener_ = listener.fd;
    port_ = listener.port;
    // The certificate is captured by value, since the caller's object may be gone while the thread
    // still runs.
    thread_ = std::thread([this, certificate] { Serve(certificate); });
}

TRawRequestCapture::~TRawRequestCapture() {
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable())
        thread_.join();
    ::close(listener_);
}

const std::string& TRawRequestCapture::Request() {
    if (thread_.joinable())
        thread_.join();
    return request_;
}

void TRawRequestCapture::Serve(const TCertificateFiles& certificate) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 10000) <= 0)
        return;
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0)
        return;
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    SSL_CTX_use_certificate_file(context.get(), certificate.certificate.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(context.get(), certificate.key.c_str(), SSL_FILETYPE_PEM);
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context.get()), SSL_free);
    SSL_set_fd(ssl.get(), client);
    if (SSL_accept(ssl.get()) == 1) {
        char buffer[4096];
        size_t headEnd = std::string::npos;
        // With the blank line found at 96 and 20 bytes announced, the request is complete at 96 +
        // 4 + 20 = 120 bytes.
        while (headEnd == std::string::npos || request_.size() < headEnd + 4 + ContentLength(request_)) {
            int n = SSL_read(ssl.get(), buffer, sizeof buffer);
            if (n <= 0)
                break;
            request_.append(buffer, static_cast<size_t>(n));
            headEnd = request_.find("\r\n\r\n");
        }
        SSL_write(ssl.get(), reply_.data(), static_cast<int>(reply_.size()));
        SSL_shutdown(ssl.get());
    }
    ::close(client);
}
