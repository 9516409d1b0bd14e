/*
 * Builds the common parts of the lists printed from downloaded data: the page header, identity
 * lines, repeating rows and name pictures. A derived report makes a band with AddRowBand, lays out
 * its cells and hands FillRows a callback; the caller's counter, held by reference, ties the
 * need-data test, the move to a record and ResetAfter together. Texts are CP950 in the records and
 * become UTF-8 on their way to a caption. Page numbers rely on the globals ReportPageNo and
 * ReportPageTotal, so a counting pass has to come before the pass that is kept.
 */
#include "printing/ReferenceListBands.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLoginState.h"
#include "printing/PersonNames.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

constexpr double PageWidth = 190.0;

// The value that means "查詢碼" differs between the two callers, so it is passed in; 2, 3 and 7 are
// matched before it. A member's 8 gives "查詢碼", while a member's 5 falls back to "自然人憑證IC卡".
std::string MethodText(int method, int queryCodeValue) {
    switch (method) {
    case 2:
        return "自然人憑證IC卡";
    case 3:
        return "金融憑證";
    case 7:
        return "健保IC卡";
    default:
        return method == queryCodeValue ? "查詢碼" : "自然人憑證IC卡";
    }
}

} // namespace

std::string HouseholdMethodText(int loginMode) { return MethodText(loginMode, LoginModeHousehold); }

std::string MemberMethodText(int depDownloadMethod) { return MethodText(depDownloadMethod, 8); }

QFont ListFont(int pointSize, bool bold) {
    QFont font = ProgramFont(QStringLiteral("細明體"), pointSize);
    font.setBold(bold);
    return font;
}

std::string FieldUtf8(const TMemoryParsing& set, std::string_view field) {
    return Cp950ToUtf8(TrimmedField(set, field));
}

TQRReferenceList::TQRReferenceList(TdmZVRMain& dm, const std::string& title) : dm_(dm) {
    ReportTitle = title;
    Font = ListFont();
    // Only adds to the global count; whoever prepares the report sets it to zero before each pass.
    OnStartPage = [] { ++ReportPageNo; };
    TQRBand& header = AddBand(TQRBandType::PageHeader, "QRBand2", 18);
    header.AddLabel("QRLabel1", {0, 0, PageWidth, 8}, ListFont(13, true), title).Alignment = Qt::AlignHCenter;
    auto& page = header.Add<TQRSysData>("QRSysData2", QRectF(130, 10, 60, 5), ListFont(), TQRSysData::PageNumber);
    page.Alignment = Qt::AlignRight;
    // The total is read when the label prints, so a total set after construction still reaches the
    // page.
    page.OnPrint = [](TQRLabel&, std::string& value) {
        value = "第" + value + "頁／" + "共" + std::to_string(ReportPageTotal) + "頁";
    };
    auto& time = header.AddLabel("QRLabel17", {0, 10, 120, 5}, ListFont());
    time.OnPrint = [](TQRLabel&, std::string& value) { value = "下載時間：" + DownloadDateTime; };
    header.Add<TQRShape>("QRShape1", QRectF(0, 16.5, PageWidth, 0), TQRShape::HorLine);
}

TQRBand& TQRReferenceList::AddRowBand(const std::string& name, double height, TMemoryParsing& set, int& counter) {
    TQRBand& band = AddBand(TQRBandType::SubDetail, name, height);
    // Set and counter are captured by reference and must outlive the band. With three records the
    // counters 0, 1 and 2 each give a row and 3 ends the band.
    band.NeedData = [&set, &counter] { return counter < set.GetRecordCount(); };
    return band;
}

void TQRReferenceList::FillRows(TQRBand& band, TMemoryParsing& set, int& counter,
                                std::function<void(bool& print)> fill) {
    band.BeforePrint = [&set, &counter, fill = std::move(fill)](TQRBand&, bool& print) {
        set.MoveTo(counter);
        // Stepped before the fill, so a row that the callback suppresses still counts and the band
        // moves on to the next record. Inside `fill` the counter is already one past the current
        // record.
        ++counter;
        fill(print);
    };
}

void TQRReferenceList::ResetAfter(TQRBand& band, int& counter) {
    // Without the reset the counter would stay at the record count, and a second pass over the
    // same report would print no rows.
    band.AfterPrint = [&counter](TQRBand&, bool) { counter = 0; };
}

TQRLabel& TQRReferenceList::Cell(TQRBand& band, const std::string& name, double x, double width, double height,
                                 Qt::Alignment alignment) {
    TQRLabel& label = band.AddLabel(name, {x, 0.5, width, height}, ListFont(8));
    label.Alignment = alignment;
    label.WordWrap = true;
    label.AutoStretch = true;
    return label;
}

TQRImage& TQRReferenceList::NameCell(TQRBand& band, const std::string& name, double x, double width) {
    return band.Add<TQRImage>(name, QRectF(x, 0.5, width, 4.5));
}

void TQRReferenceList::DrawName(TQRImage& image, const std::string& idn, const std::string* ownName) {
    std::string fallback;
    if (ownName) {
        // A given name is used even when it is empty; the lookup is only for a null pointer.
        fallback = *ownName;
    } else {
        // The lookup may move the set that a row band is reading, hence the guard on its current
        // record.
        TKeepRecNo keep(dm_.mpAllDepnts);
        fallback = LookupField(dm_.mpAllDepnts, {"IDN"}, {idn}, "NM");
        if (fallback.empty()) {
            // The image serves row after row, so the last person's picture has to go.
            image.Clear();
            return;
        }
    }
    DrawPersonName(dm_, idn, fallback, image, ListFont(8));
}

void TQRReferenceList::AddIdentityLines(TQRBand& band, double top, const std::function<std::string()>& idn,
                                        const std::function<std::string()>& method) {
    auto& id = band.AddLabel("QRLabel13", {0, top, 95, 5}, ListFont(9, true), "下載人身分證號：");
    // The callback is copied into the handler and asked at print time, not while the band is laid
    // out.
    id.OnPrint = [idn](TQRLabel&, std::string& value) { value = "下載人身分證號：" + idn(); };
    auto& kind = band.AddLabel("QRLabel15", {95, top, 95, 5}, ListFont(9, true), "使用憑證種類：自然人憑證IC卡");
    kind.OnPrint = [method](TQRLabel&, std::string& value) { value = "使用憑證種類：" + method(); };
}

// Does not reset the counter itself; the heading band before it needs ResetAfter on the same
// counter.
void TQRReferenceList::AddPersonsBand(const std::string& name, int& counter) {
    TQRBand& band = AddRowBand(name, 5.5, dm_.mpAllDepnts, counter);
    TQRLabel& idn = Cell(band, "QRDBText1", 4, 30);
    TQRImage& person = NameCell(band, "ImgNM", 36, 60);
    FillRows(band, dm_.mpAllDepnts, counter, [this, &idn, &person](bool&) {
        const std::string id = TrimmedField(dm_.mpAllDepnts, "IDN");
        const std::string nm = TrimmedField(dm_.mpAllDepnts, "NM");
        idn.Caption = Cp950ToUtf8(id);
        DrawPersonName(dm_, id, nm, person, ListFont(8));
    });
}
