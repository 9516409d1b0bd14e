#pragma once
// The mailing cover "廣告回函": one page whose upper half is glued onto the
// envelope in which the statement of supporting documents goes to the
// household's tax office: the taxpayer's postal code, mailing address,
// telephone, name and filing number, the office's postal code, address and
// name, and the notes on what to send by when.
#include "printing/QuickRep.h"

#include <array>
#include <string>

class TdmZVRMain;

class TQRRptMail : public TQuickRep {
public:
    explicit TQRRptMail(TdmZVRMain& dm);

    void QRRptMailBeforePrint();
    void QRBand1BeforePrint();

private:
    void BuildBand();
    std::string MailingAddress(std::string& zip);
    std::string ServiceArea();

    TdmZVRMain& dm_;
    std::array<std::string, 4> unit_; // office name, postal code, address, telephone (record texts)
    bool debugBuild_ = false;
    std::array<TQRLabel*, 3> zipA_{};
    std::array<TQRLabel*, 5> zipB_{};
    TQRLabel *addr_ = nullptr, *tel_ = nullptr, *pfn_ = nullptr, *pfn2_ = nullptr, *org_ = nullptr;
    TQRLabel *unit1_ = nullptr, *unit2_ = nullptr, *unit3_ = nullptr, *stamp_ = nullptr;
    TQRImage* name_ = nullptr;
};

// The office name on the cover's two lines: whole on the first when it
// holds no "局", else up to the first "局" and the rest with " 收" (UTF-8).
std::pair<std::string, std::string> SplitOfficeName(const std::string& name);
