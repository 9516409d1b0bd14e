// Replies of the tax server: an own download's reply is judged and the
// return it brings loaded into the main data module, an upload's reply read.
// Any reply is taken or refused with ENetError only; no "Download.TMP"
// outlives the call and a refused download leaves the record sets as they
// were. The first byte chooses the reply: the rest as it is, or a reply of
// that result code around the rest as Base64 return data.
#include "exchange/ServerReplies.h"
#include "exchange/ZVRServerExchange.h"
#include "exchange/ZVRTransport.h"
#include "fuzz/ModuleSupport.h"
#include "helpers/Base64.h"

namespace {

class FuzzExchange : public TZVRServerExchange {
public:
    bool LoadFile(const std::string& path) override { return FuzzModule::Get().io().LoadFile(path); }
};

std::string Reply(uint8_t choice, std::string_view rest) {
    static const char* const codes[] = {"0", "1", "2", "100", "-5", "-113", "-127", "x"};
    if (choice % 2 == 0)
        return std::string(rest);
    return std::string("result_id=") + codes[(choice >> 1) % std::size(codes)] +
           ">result_data=" + Base64Encode(rest) + (choice & 0x10 ? ">idn=6789>" : ">");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModule& module = FuzzModule::Get();
    FuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    const std::string reply = Reply(choice, input.Rest());

    TDownloadReply download;
    if (ParseDownloadReply(reply, download))
        FUZZ_CHECK(!download.result_id.empty() && reply.find(download.result_id) != std::string::npos);
    TUploadDetails details;
    ParseUploadDetails(reply, details);
    ServerTimeToRocText(download.date_time);

    FuzzExchange exchange;
    const std::string before = module.io().Stream();
    try {
        exchange.ReadDownloadReply(reply, fuzz_returns::PayerIDN, choice & 0x20);
    } catch (const ENetError&) {
        FUZZ_CHECK(module.io().Stream() == before);
    }
    FUZZ_CHECK(FuzzModule::TempFileCount() == 0);
    try {
        exchange.ReadUploadReply(reply, fuzz_returns::PayerIDN);
    } catch (const ENetError&) {
    }
    return 0;
}
