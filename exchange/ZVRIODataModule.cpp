/*
 * Sets up one parser for each return record type and routes records to them by the type their
 * RecordID gives. The constructor builds the parser table, starts fdmpMain on type 1, hands the
 * main module to the older-format reader and loads the server addresses through the main module's
 * settings. Apart from that, ReadFileYear takes a year from the first eight bytes of a file
 * without using a parser.
 */
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ZVRIOFormats.h"
#include "helpers/FileIO.h"
#include "helpers/UploadChecks.h"
#include "recordmodel/RecordText.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TdmZVRIO* dmZVRIO = nullptr;

namespace {

constexpr int kHighestType = 98;

// Reads up to n bytes at the start of the file; EFOpenError when it cannot
// be opened or read.
std::string ReadFileStart(const std::string& path, size_t n) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno), errno);
    std::string bytes(n, '\0');
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, bytes.data() + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            // close may change errno, so the read error is kept first for the exception.
            int error = errno;
            ::close(fd);
            throw EFOpenError("Cannot read file \"" + path + "\". " + std::strerror(error), error);
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

} // namespace

TdmZVRIO::TdmZVRIO(TdmZVRMain& main, TdmZVRIO_87& older) : main_(main), older_(older) {
    // One slot for each number from 0 to 98; a type that ReturnRecordTypes() does not give keeps a
    // null slot, which RecordParser returns as nullptr.
    parsers_.resize(kHighestType + 1);
    for (int type : ReturnRecordTypes()) {
        auto parser = std::make_unique<TRecordParsing>(*ReturnRecordFormat(type));
        parser->ParsingEvent = [this](TRecordParsing& sender, TParsingFields& fields,
                                      TRecordParsing*& redirect) {
            rcpZVRParsingEvent(sender, fields, redirect);
        };
        parsers_[static_cast<size_t>(type)] = std::move(parser);
    }
    fdmpMain.SetRecordParsing(RecordParser(1));
    older_.SetMainModule(main);
    ZVRIO87 = &older_;
    LoadServerAddresses([&main](const std::string& name) { return main.ReadSetting(name); });
}

TdmZVRIO::~TdmZVRIO() {
    if (dmZVRIO == this)
        dmZVRIO = nullptr;
}

TRecordParsing* TdmZVRIO::RecordParser(int type) const {
    if (type < 0 || type > kHighestType)
        return nullptr;
    return parsers_[static_cast<size_t>(type)].get();
}

void TdmZVRIO::rcpZVRParsingEvent(TRecordParsing&, TParsingFields& fields, TRecordParsing*& redirect) {
    // Without a parser for the type, redirect stays as the caller set it.
    if (TRecordParsing* parser = RecordParser(ReturnRecordType(fields.GetFieldAsString("RecordID"))))
        redirect = parser;
}

int TdmZVRIO::ReadFileYear(const std::string& path) {
    const std::string start = ReadFileStart(path, 8);
    if (start.size() < 8 || start.compare(0, 5, "ZVR01") != 0)
        return 0;
    // Three characters follow the five of the record ID: "ZVR01105" gives 105 and "ZVR01 99" gives
    // 99.
    return TextToIntDef0(TrimBlanks(std::string_view(start).substr(5, 3)));
}
