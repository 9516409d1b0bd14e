#pragma once
// One HTTPS exchange on 127.0.0.1 and a free port, kept byte for byte: the
// request as it came over TLS (request line, header lines as spelled, body),
// answered with a fixed reply. For checks of the exact request text.
#include "tools/taxserver/TestCertificates.h"

#include <string>
#include <thread>

class TRawRequestCapture {
public:
    // Listens with the certificate; raises std::runtime_error when it cannot.
    TRawRequestCapture(const TCertificateFiles& certificate, std::string reply);
    ~TRawRequestCapture();
    TRawRequestCapture(const TRawRequestCapture&) = delete;
    TRawRequestCapture& operator=(const TRawRequestCapture&) = delete;

    int Port() const { return port_; }
    // The request received; waits for the exchange to end.
    const std::string& Request();

private:
    void Serve(const TCertificateFiles& certificate);

    int listener_ = -1;
    int port_ = 0;
    std::string reply_;
    std::string request_;
    std::thread thread_;
};
