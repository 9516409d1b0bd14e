/*
 * Judges a request body by the rules of its path: which certTp values may come, the order of the
 * fields, how the seal is escaped and what it holds. CheckRequestBody collects breaches as texts
 * in problems and goes on, so one check can report several. SealContent picks the way to open the
 * seal, peeling off Base64, CMS signature and CMS envelope as the kind of proof needs.
 * SignedDataBase64 makes signed data in the form that VerifiedContent opens.
 */
#include "tools/taxserver/SealCheck.h"

#include "helpers/Base64.h"
#include "helpers/OpenSSLHandles.h"
#include "tools/taxserver/LocalTaxServer.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Turns the decoder's exception into an empty optional, so that bad Base64 becomes a reported
// problem and does not abort the check.
std::optional<std::string> DecodeBase64(std::string_view text) {
    try {
        return Base64Decode(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string MemoryBytes(BIO* bio) {
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the bytes are copied out before the BIO is
    // freed.
    long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

CmsPtr ReadCms(std::string_view der) {
    // d2i moves the pointer it is given, hence the local copy. Unreadable DER gives a null handle,
    // which the callers test.
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return CmsPtr(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
}

// Returns the content embedded in a signed CMS message if its signer chains to the CA in caFile.
// On failure it returns an empty string and sets problem; on success it leaves problem alone.
// Callers therefore start with an empty problem and test that, because an empty result may also be
// empty signed content.
std::string VerifiedDer(std::string_view der, const std::filesystem::path& caFile, std::string& problem) {
    CmsPtr cms = ReadCms(der);
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        problem = "seal: no CMS signed data";
        return {};
    }
    X509StorePtr store(X509_STORE_new());
    if (caFile.empty() || X509_STORE_load_file(store.get(), caFile.c_str()) != 1) {
        problem = "seal: no CA to verify against";
        return {};
    }
    BioPtr out(BIO_new(BIO_s_mem()));
    // No extra certificates are passed, so the signer's certificate must be in the message itself.
    if (CMS_verify(cms.get(), nullptr, store.get(), nullptr, out.get(), CMS_BINARY) != 1) {
        problem = "seal: the signature does not verify";
        return {};
    }
    return MemoryBytes(out.get());
}

std::string OpenedEnvelope(std::string_view der, const TSealTrust& trust, std::string& problem) {
    CmsPtr cms = ReadCms(der);
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_enveloped) {
        problem = "seal: no CMS enveloped data";
        return {};
    }
    BioPtr certFile(BIO_new_file(trust.envelopeCert.c_str(), "r"));
    BioPtr keyFile(BIO_new_file(trust.envelopeKey.c_str(), "r"));
    X509Ptr cert(certFile ? PEM_read_bio_X509(certFile.get(), nullptr, nullptr, nullptr) : nullptr);
    KeyPtr key(keyFile ? PEM_read_bio_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr) : nullptr);
    BioPtr out(BIO_new(BIO_s_mem()));
    // A certificate or key file that cannot be read ends in the same problem as a failed
    // decryption.
    if (!cert || !key || CMS_decrypt(cms.get(), key.get(), cert.get(), nullptr, out.get(), CMS_BINARY) != 1) {
        problem = "seal: the envelope does not open with the server's key";
        return {};
    }
    // The envelope holds signed data as plain DER, so it is verified without another Base64 step.
    return VerifiedDer(MemoryBytes(out.get()), trust.caFile, problem);
}

std::vector<std::string> Names(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<std::string> names;
    for (const auto& field : fields)
        names.push_back(field.first);
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// The raw (undecoded) value of the first field of that name.
std::string RawValue(const std::string& body, const std::string& name) {
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        std::string item = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The "=" is part of the comparison: looking for "seal" in "seals=x&seal=y%3D" passes over
        // the first item and returns "y%3D".
        if (item.compare(0, name.size() + 1, name + "=") == 0)
            return item.substr(name.size() + 1);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

bool IsSignedKind(const std::string& certTp) {
    return certTp == "2" || certTp == "3" || certTp == "4" || certTp == "7";
}

// Builds the order from three parts: the leading fields, chosen by entrance and certTp, then the
// fields of the proof, then osVer. For certTp "2" and entrance "1" that is seal, certTp, idn,
// name, version, entrance, dependents, osVer.
std::vector<std::string> DownloadOrder(const std::string& certTp, const std::string& entrance) {
    std::vector<std::string> method;
    if (certTp == "A")
        method = {"nhicPassword", "nhicRandomNo", "nhicHSign", "nhicBaseData"};
    std::vector<std::string> order;
    if (entrance == "0") {
        order = {"seal", "name", "certTp", "idn", "version", "entrance"};
        if (certTp == "8")
            method = {"inqCode", "inqBirth", "houhldPfn"};
    } else {
        order = certTp == "2" || certTp == "0"
                    ? std::vector<std::string>{"seal", "certTp", "idn", "name", "version", "entrance"}
                              : std::vector<std::string>{"seal", "certTp", "name", "idn", "version", "entrance"};
        // The same three fields as under entrance "0", but in another order.
        if (certTp == "8")
            method = {"inqBirth", "houhldPfn", "inqCode"};
        if (entrance == "1")
            method.push_back("dependents");
    }
    order.insert(order.end(), method.begin(), method.end());
    order.push_back("osVer");
    return order;
}

// certTp "1" gives seal, certTp, houhldPfn, idn, ip, version, osVer. With "A" the four nhic fields
// stand between version and osVer.
std::vector<std::string> UploadOrder(const std::string& certTp) {
    std::vector<std::string> order = {"seal", "certTp"};
    if (certTp == "1")
        order.push_back("houhldPfn");
    for (const char* name : {"idn", "ip", "version"})
        order.push_back(name);
    if (certTp == "A")
        for (const char* name : {"nhicPassword", "nhicRandomNo", "nhicHSign", "nhicBaseData"})
            order.push_back(name);
    order.push_back("osVer");
    return order;
}

// The Base64 text of a seal that escapes "=" alone.
std::optional<std::string> File64Content(const std::string& raw, std::vector<std::string>& problems) {
    // Every wrong escape adds its own problem, a lower-case "%3d" too, and the decoding is still
    // tried.
    for (size_t at = raw.find('%'); at != std::string::npos; at = raw.find('%', at + 1))
        if (raw.compare(at, 3, "%3D") != 0)
            problems.push_back("seal: an escape other than %3D");
    std::string text = raw;
    // The search resumes at the "=" just written, so "%3D%3D" becomes "==".
    for (size_t at = text.find("%3D"); at != std::string::npos; at = text.find("%3D", at))
        text.replace(at, 3, "=");
    return DecodeBase64(text);
}

// The seal's content by the kind of proof.
std::string SealContent(const std::string& path, const std::string& certTp, const std::string& raw,
                        const std::string& decoded, const TSealTrust& trust, std::vector<std::string>& problems) {
    std::string problem;
    std::optional<std::string> content;
    const bool upload = path == UploadPath;
    if (IsSignedKind(certTp)) {
        // The seal is Base64 around signed data; problem stays empty only when both layers open.
        std::string signedText = VerifiedContent(decoded, trust.caFile, problem);
        // A download by financial certificate signs the ID itself; every
        // other signature is over the Base64 of the ID or the archive.
        if (path == DownloadPath && certTp != "2")
            content = signedText;
        else if (problem.empty())
            content = DecodeBase64(signedText);
    } else if (upload && (certTp == "1" || certTp == "A")) {
        // This needs the raw text, because the decoded field no longer shows which characters were
        // escaped.
        content = File64Content(raw, problems);
    } else if (certTp == "0") {
        if (raw.find('%') != std::string::npos)
            problems.push_back("seal: an envelope seal is not escaped");
        std::optional<std::string> der = DecodeBase64(decoded);
        if (der)
            content = OpenedEnvelope(*der, trust, problem);
    } else {
        content = DecodeBase64(decoded);
    }
    // The specific problem goes first: a signature or envelope that fails can leave content unset
    // as well, and "no Base64" would then name the wrong cause.
    if (!problem.empty())
        problems.push_back(problem);
    else if (!content)
        problems.push_back("seal: no Base64");
    return content.value_or("");
}

} // namespace

TBodyCheck CheckRequestBody(const std::string& path, const std::string& rawBody, const TSealTrust& trust) {
    TBodyCheck check;
    const auto fields = DecodeFormFields(rawBody);
    // A missing field reads as empty, so a body without certTp is reported as one with a wrong
    // certTp.
    auto field = [&](const std::string& name) {
        for (const auto& [key, value] : fields)
            if (key == name)
                return value;
        return std::string();
    };
    auto expectOrder = [&](const std::vector<std::string>& order) {
        if (Names(fields) != order)
            check.problems.push_back("fields " + Joined(Names(fields)) + " instead of " + Joined(order));
    };
    const std::string certTp = field("certTp");
    if (path == VersionPath) {
        if (!rawBody.empty())
            check.problems.push_back("a version request has no body");
        return check;
    }
    if (path == HouseholdPath) {
        expectOrder({"idn", "houhldPfn", "certTp"});
        if (certTp != "1")
            check.problems.push_back("certTp " + certTp);
        return check;
    }
    if (path == SignValidPath) {
        if (rawBody.compare(0, 5, "&idn=") != 0)
            check.problems.push_back("a signature check begins with \"&idn=\"");
        expectOrder({"idn", "certTp", "seal", "ip"});
        // Only signed kinds are opened here. For any other certTp sealContent stays empty, and the
        // comparison with idn below reports it unless idn is empty too.
        if (IsSignedKind(certTp))
            check.sealContent = SealContent(path, certTp, RawValue(rawBody.substr(1), "seal"), field("seal"), trust,
                                            check.problems);
        if (check.sealContent != field("idn"))
            check.problems.push_back("the seal carries " + check.sealContent + ", not the idn");
        return check;
    }
    static const std::vector<std::string> downloadKinds = {"0", "2", "3", "4", "7", "A", "8"};
    static const std::vector<std::string> uploadKinds = {"0", "1", "2", "3", "4", "7", "A"};
    const auto& kinds = path == DownloadPath ? downloadKinds : uploadKinds;
    if (std::find(kinds.begin(), kinds.end(), certTp) == kinds.end())
        check.problems.push_back("certTp " + certTp);
    if (path == DownloadPath) {
        const std::string entrance = field("entrance");
        if (entrance != "0" && entrance != "1" && entrance != "2")
            check.problems.push_back("entrance " + entrance);
        if (entrance == "0" && certTp == "0")
            check.problems.push_back("an own download has no envelope proof");
        expectOrder(DownloadOrder(certTp, entrance));
    } else if (path == UploadPath) {
        expectOrder(UploadOrder(certTp));
    }
    const std::string rawSeal = RawValue(rawBody, "seal");
    // These kinds send the "+" and "/" of their Base64 as they are: the envelope, and uploads with
    // certTp "1" or "A". A download with "A" is not among them and must escape all three
    // characters.
    const bool plainBase64 = certTp == "0" || (path == UploadPath && (certTp == "1" || certTp == "A"));
    if (!plainBase64 && rawSeal.find_first_of("+/=") != std::string::npos)
        check.problems.push_back("seal: \"+\", \"/\" or \"=\" not escaped");
    check.sealContent = SealContent(path, certTp, rawSeal, field("seal"), trust, check.problems);
    // Of the requests that get this far, only a download is compared with the ID. An upload's
    // opened content is left in sealContent for the caller to examine.
    if (path == DownloadPath && check.sealContent != field("idn"))
        check.problems.push_back("the seal carries " + check.sealContent + ", not the idn");
    return check;
}

std::string SignedDataBase64(const TSigningIdentity& signer, std::string_view content) {
    BioPtr certFile(BIO_new_file(signer.certificatePem.c_str(), "r"));
    BioPtr keyFile(BIO_new_file(signer.keyPem.c_str(), "r"));
    X509Ptr cert(certFile ? PEM_read_bio_X509(certFile.get(), nullptr, nullptr, nullptr) : nullptr);
    KeyPtr key(keyFile ? PEM_read_bio_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr) : nullptr);
    BioPtr in(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
    // CMS_BINARY keeps the content's bytes as they are, where the default would convert line ends.
    // Without CMS_DETACHED the content is embedded in the message, which VerifiedDer relies on.
    CmsPtr cms(cert && key ? CMS_sign(cert.get(), key.get(), nullptr, in.get(), CMS_BINARY) : nullptr);
    if (!cms)
        throw std::runtime_error("test signer: CMS_sign failed");
    unsigned char* der = nullptr;
    // As der is null, OpenSSL allocates the buffer itself; it is copied into bytes and then has to
    // be released with OPENSSL_free.
    int size = i2d_CMS_ContentInfo(cms.get(), &der);
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(size > 0 ? size : 0));
    OPENSSL_free(der);
    return Base64Encode(bytes);
}

std::string VerifiedContent(std::string_view base64, const std::filesystem::path& caFile, std::string& problem) {
    std::optional<std::string> der = DecodeBase64(base64);
    if (!der) {
        problem = "seal: no Base64";
        return {};
    }
    return VerifiedDer(*der, caFile, problem);
}
