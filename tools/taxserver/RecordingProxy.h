#pragma once
// A small HTTP proxy for the tests: on 127.0.0.1 and a free port it takes
// CONNECT requests to 127.0.0.1, records their request lines and relays the
// tunnel. Anything else is refused with 403.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TRecordingProxy {
public:
    TRecordingProxy();
    ~TRecordingProxy();
    TRecordingProxy(const TRecordingProxy&) = delete;
    TRecordingProxy& operator=(const TRecordingProxy&) = delete;

    int Port() const { return port_; }
    // The request lines received ("CONNECT 127.0.0.1:4443 HTTP/1.1").
    std::vector<std::string> RequestLines() const;

private:
    void Accept();
    void Relay(int client);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> tunnels_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
