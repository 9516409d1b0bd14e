#include "exchange/ZVRIODataModule_87.h"

#include "exchange/ZVRIOFormats_87.h"
#include "helpers/UploadChecks.h"

#include <cstdio>

TdmZVRIO_87* dmZVRIO_87 = nullptr;

TdmZVRIO_87::TdmZVRIO_87() {
    for (const RecordFormatDecl* format : OlderRecordFormats()) {
        auto parser = std::make_unique<TRecordParsing>(*format);
        parser->ParsingEvent = [this](TRecordParsing& sender, TParsingFields& fields,
                                      TRecordParsing*& redirect) {
            rcpZVRParsingEvent(sender, fields, redirect);
        };
        parsers_.push_back(std::move(parser));
    }
    fdmpMain.SetRecordParsing(RecordParser("ZVR00"));
}

TdmZVRIO_87::~TdmZVRIO_87() {
    if (dmZVRIO_87 == this)
        dmZVRIO_87 = nullptr;
}

TRecordParsing* TdmZVRIO_87::RecordParser(std::string_view layout) const {
    for (const auto& parser : parsers_)
        if (parser->GetRecordFormatName() == layout)
            return parser.get();
    return nullptr;
}

void TdmZVRIO_87::rcpZVRParsingEvent(TRecordParsing&, TParsingFields& fields, TRecordParsing*& redirect) {
    int type = ReturnRecordType(fields.GetFieldAsString("RecordID"));
    if (type < 0 || type > 14)
        return;
    char layout[8];
    std::snprintf(layout, sizeof layout, "ZVR%02d", type == 14 ? 97 : type);
    redirect = RecordParser(layout);
}
