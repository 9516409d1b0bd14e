/*
 * Chooses one certificate among the entries of a store or a PFX file. An entry must match the
 * pattern, be meant for digital signatures and be valid now; of several, the one whose validity
 * starts latest wins. Both functions carry a code for the case that none is kept, but differ in
 * which failure it reports.
 */
#include "modules/rusktax/CertSearch.h"

#include "modules/rusktax/CertView.h"
#include "modules/rusktax/ErrorText.h"
#include "modules/rusktax/Participants.h"

namespace {

// Keeps the entry when nothing is kept yet or its start of validity is later.
class TLatestStart {
public:
    void Offer(const TCertEntry& entry, const TCertView& view) {
        const std::string start = view.NotBeforeText();
        // The dates are compared as text, so NotBeforeText must sort in order of time. On equal
        // starts the earlier entry stays.
        if (choice_.cert && !(start > start_))
            return;
        choice_.cert = entry;
        start_ = start;
    }
    bool Kept() const { return choice_.cert.has_value(); }
    TCertChoice Result(int codeWithoutChoice) {
        choice_.code = Kept() ? 0 : codeWithoutChoice;
        // Moves the choice out, so this has to be the last call on the object.
        return std::move(choice_);
    }

private:
    TCertChoice choice_;
    std::string start_;
};

} // namespace

TCertChoice ChooseFromStore(const std::vector<TCertEntry>& entries, std::string_view pattern, int rowError,
                            time_t now) {
    TLatestStart kept;
    int pending = 0;
    for (const TCertEntry& entry : entries) {
        const TCertView view = TCertView::Of(entry.der);
        if (MatchPattern(pattern, view) != PatternFits) {
            // A mismatch counts only while nothing else is known: an expired match followed by a
            // mismatch still gives CertExpired.
            if (!kept.Kept() && pending == 0)
                pending = NoFittingCert;
            continue;
        }
        if (!view.SignsDigitally()) {
            pending = NoSignatureUsage;
            continue;
        }
        if (now > view.notAfter || now < view.notBefore) {
            // When the row has its own error, a date failure is not recorded.
            if (rowError == 0)
                pending = now > view.notAfter ? CertExpired : CertNotYetValid;
            continue;
        }
        // Such a row never yields a certificate: the first entry that passes the tests ends the
        // search with the row's code.
        if (rowError != 0) {
            pending = rowError;
            break;
        }
        kept.Offer(entry, view);
        pending = 0;
    }
    return kept.Result(pending != 0 ? pending : NoFittingCert);
}

TCertChoice ChooseFromPfx(const std::vector<TCertEntry>& entries, std::string_view pattern, time_t now) {
    TLatestStart kept;
    int last = 0;
    for (const TCertEntry& entry : entries) {
        const TCertView view = TCertView::Of(entry.der);
        const TPatternResult fit = MatchPattern(pattern, view);
        // Here the last failure wins: an expired match followed by a tested mismatch reports the
        // mismatch. PatternUntested leaves the code as it was.
        if (fit != PatternFits) {
            if (fit != PatternUntested)
                last = fit;
        } else if (!view.SignsDigitally())
            last = NoSignatureUsage;
        else if (now > view.notAfter)
            last = CertExpired;
        else if (now < view.notBefore)
            last = CertNotYetValid;
        else {
            kept.Offer(entry, view);
            last = 0;
        }
    }
    // Without any entries the result is NoCertSelected, where ChooseFromStore gives NoFittingCert.
    return kept.Result(last != 0 ? last : NoCertSelected);
}
