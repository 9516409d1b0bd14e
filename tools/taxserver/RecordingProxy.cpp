/*
 * One thread accepts clients and gives each its own tunnel thread, which reads the request head,
 * records its first line, connects to the requested local port and copies bytes both ways until a
 * side closes or the proxy stops. The recorded lines are shared between the tunnel threads and the
 * callers, so mutex_ guards them.
 */
#include "tools/taxserver/RecordingProxy.h"

#include "tools/taxserver/LoopbackSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // send may take only part of the data, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a closed peer into a false result instead of a SIGPIPE.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads up to the blank line that ends the request head.
std::string ReadHead(int fd) {
    std::string head;
    char c;
    while (head.size() < 8192 && head.find("\r\n\r\n") == std::string::npos) {
        // One byte at a time, so that nothing after the blank line is consumed: those bytes belong
        // to the tunnel, and Pump must still find them in the socket.
        if (::recv(fd, &c, 1, 0) != 1)
            return {};
        head += c;
    }
    return head;
}

int ConnectLocal(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

void Pump(int a, int b, const std::atomic<bool>& stopping) {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char buffer[16384];
    while (!stopping) {
        // The 100 ms limit lets an idle tunnel notice that the proxy is stopping.
        if (::poll(fds, 2, 100) < 0)
            return;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0 || !SendAll(fds[1 - i].fd, buffer, static_cast<size_t>(n)))
                return;
        }
    }
}

} // namespace

TRecordingProxy::TRecordingProxy() {
    TLoopbackListener listener = ListenOnLoopback("recording proxy");
    listener_ = listener.fd;
    port_ = listener.port;
    acceptor_ = std::thread([this] { Accept(); });
}

TRecordingProxy::~TRecordingProxy() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    // The acceptor is joined before the tunnels because it appends to tunnels_; walking that list
    // while it runs would be a race.
    acceptor_.join();
    ::close(listener_);
    for (std::thread& t : tunnels_)
        t.join();
}

std::vector<std::string> TRecordingProxy::RequestLines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void TRecordingProxy::Accept() {
    while (!stopping_) {
        pollfd fd{listener_, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        tunnels_.emplace_back([this, client] { Relay(client); });
    }
}

void TRecordingProxy::Relay(int client) {
    std::string head = ReadHead(client);
    std::string line = head.substr(0, head.find("\r\n"));
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    }
    const std::string prefix = "CONNECT 127.0.0.1:";
    int upstream = -1;
    if (line.rfind(prefix, 0) == 0)
        upstream = ConnectLocal(std::atoi(line.c_str() + prefix.size()));
    if (upstream < 0) {
        const char* refusal = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
        SendAll(client, refusal, std::strlen(refusal));
    } else {
        const char* ok = "HTTP/1.1 200 Connection established\r\n\r\n";
        if (SendAll(client, ok, std::strlen(ok)))
            Pump(client, upstream, stopping_);
        ::close(upstream);
    }
    ::close(client);
}
