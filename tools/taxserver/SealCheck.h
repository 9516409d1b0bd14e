#pragma once
// What the local tax server makes of request bodies: the fields of each
// path in the order the tax server reads them, certTp and entrance, and
// the seal decoded back (Base64, the "%3D"-escaped file Base64, CMS signed
// data verified against the test CA, envelopes opened with the server's
// key). Also the signer of the tests, making CMS signed data as the
// identity front-ends do.
#include "tools/taxserver/TestCertificates.h"

#include <string>
#include <string_view>
#include <vector>

// What the server trusts and opens with; empty paths: no CMS seal is accepted.
struct TSealTrust {
    std::filesystem::path caFile;       // signers must chain to it
    std::filesystem::path envelopeCert; // the server's certificate (PEM)
    std::filesystem::path envelopeKey;  // and its key (PEM)
};

struct TBodyCheck {
    std::vector<std::string> problems; // empty when the body is as the protocol wants it
    std::string sealContent;           // the ID or the archive the seal carries
};

// Checks the raw body of a request to the path.
TBodyCheck CheckRequestBody(const std::string& path, const std::string& rawBody, const TSealTrust& trust);

// The Base64 text of CMS signed data (DER, content attached) over the
// content by the identity.
std::string SignedDataBase64(const TSigningIdentity& signer, std::string_view content);
// The content of CMS signed data (Base64) whose signer chains to the CA;
// empty with `problem` set when it does not verify.
std::string VerifiedContent(std::string_view base64, const std::filesystem::path& caFile, std::string& problem);
