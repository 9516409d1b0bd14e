#pragma once
// A listening TCP socket on 127.0.0.1 and a free port, for the test servers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

struct TLoopbackListener {
    int fd = -1;
    int port = 0;
};

// Raises std::runtime_error naming `who` when it cannot listen.
inline TLoopbackListener ListenOnLoopback(const std::string& who) {
    TLoopbackListener listener;
    listener.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener.fd < 0 || ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.fd, 8) != 0 ||
        ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener.fd >= 0)
            ::close(listener.fd);
        throw std::runtime_error(who + ": cannot listen on 127.0.0.1");
    }
    listener.port = ntohs(address.sin_port);
    return listener;
}
