#pragma once
// Two ptys joined by socat: what is written to one end can be read at the
// other. The test owns the socat process and ends it by its process id.
#include <string>
#include <sys/types.h>

class TPtyPair {
public:
    TPtyPair();
    ~TPtyPair();
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;

    // The path of the end the library opens.
    const std::string& Near() const { return near_; }
    // The other end, held open for the pair's life (socat ends the pair
    // once an end that was open is closed).
    int Far() const { return far_; }

private:
    pid_t socat_ = -1;
    int log_ = -1;
    std::string near_;
    int far_ = -1;
};
