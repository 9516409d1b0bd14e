// The tax server's replies: every reader takes any bytes without raising;
// a value is a run of the reply that holds no terminator of its mode, and a
// key is found only where it stands in the reply.
#include "exchange/ServerReplies.h"
#include "fuzz/FuzzSupport.h"
#include "helpers/ZVRFolders.h"

namespace {

bool Within(std::string_view reply, const std::string& value) {
    return value.empty() || reply.find(value) != std::string_view::npos;
}

bool HasNo(const std::string& value, char terminator) { return value.find(terminator) == std::string::npos; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (ExeDir = FuzzFolder().Dir(), true); // the action log goes there
    (void)once;
    FuzzInput input(data, size);
    const int code = static_cast<int16_t>(input.Word());
    const std::string_view reply = input.Rest();

    TDownloadReply download;
    if (ParseDownloadReply(reply, download)) {
        FUZZ_CHECK(!download.result_id.empty());
        for (const std::string* value :
             {&download.result_id, &download.result_data, &download.date_time, &download.idn, &download.ktq})
            FUZZ_CHECK(Within(reply, *value) && HasNo(*value, '>'));
    } else {
        FUZZ_CHECK(download.result_id.empty() && download.result_data.empty());
    }
    TUploadReply upload;
    if (ParseUploadReply(reply, upload)) {
        FUZZ_CHECK(upload.result_id == download.result_id);
        FUZZ_CHECK(Within(reply, upload.url) && HasNo(upload.success_times, '>'));
    }
    TUploadDetails details;
    ParseUploadDetails(reply, details);
    for (const std::string* value : {&details.PFN, &details.MESSAGE, &details.AMT})
        FUZZ_CHECK(Within(reply, *value) && HasNo(*value, ']'));

    size_t pos = FindReplyKey(reply, "result_id=", ReplyItem);
    FUZZ_CHECK(pos == 0 || reply.substr(pos - 1, 10) == "result_id=");

    ResultCodeText(code, reply);
    FUZZ_CHECK(!ResultCodeText(-5, reply).empty());
    FUZZ_CHECK(!ResultCodeText(-6, reply).empty());
    ServerTimeToRocText(reply.substr(0, 20));
    FUZZ_CHECK(ReplyLogExcerpt(reply).size() <= 3000);
    return 0;
}
