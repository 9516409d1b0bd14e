/*
 * Prints fixed notes on two pages, one band for each page; the download time is the one value
 * filled in at print time. Both bands get the same title, time and page line from a shared helper,
 * and the second band forces the page break.
 */
#include "printing/QRRptDldTitle.h"

#include "helpers/ZVRLoginState.h"
#include "printing/ReferenceListBands.h"

namespace {

constexpr double PageWidth = 190.0;

// The numbering runs on into SecondPageNotes, from （四） here to （五） there, so moving or adding an
// entry means checking both arrays.
const char* const FirstPageNotes[] = {
    "一、本清單涵蓋之所得人範圍：",
    "　（一）納稅義務人本人。",
    "　（二）配偶：納稅義務人與配偶均使用憑證或查詢碼下載時，包括配偶之資料。",
    "　（三）受扶養親屬：上年度申報受扶養之親屬，及本次下載時輸入並經驗證之受扶養親屬。",
    "　（四）所得人之身分證統一編號如有重號者，僅提供姓名相符之資料。",
    "二、本清單所提供之扣除額資料範圍：",
    "　（一）捐贈：對政府、國防、勞軍、教育、文化、公益、慈善機構或團體之現金捐贈，及依政治獻金法對擬參選人之捐贈。",
    "　（二）保險費：納稅義務人、配偶及受扶養直系親屬之人身保險費，包括全民健康保險費及補充保險費。",
    "　（三）醫藥及生育費：經全民健康保險特約醫療院所申報之自付醫藥及生育費用。",
    "　（四）災害損失：經稽徵機關核准之災害損失金額。",
};

// Adjacent literals without a comma form a single entry, as in note 四; a comma between them would
// split it into two lines.
const char* const SecondPageNotes[] = {
    "　（五）購屋借款利息：金融機構提供之自用住宅購屋借款實際繳息金額。",
    "　（六）身心障礙特別扣除額：經社政機關提供之身心障礙者資料。",
    "　（七）教育學費特別扣除額：各大專院校提供之就讀學生繳納學費資料。",
    "三、清單所列資料如有錯誤或遺漏，請向資料提供單位查明更正，並依實際情形申報。",
    "四、採用清單所列扣除額資料申報者，合於所得稅法規定之部分可免附相關單據；"
    "清單未列示或金額不符者，應檢附相關證明文件。",
    "五、下載之資料請妥善保存，勿提供他人使用，以免個人資料外洩。",
};

// The page text is a literal and not counted, so it holds only while the notes fit the two pages.
void AddTimeAndPage(TQRBand& band, const std::string& page) {
    band.AddLabel("QRLabel1", {0, 0, PageWidth, 8}, ListFont(13, true), ReferenceNotesTitle).Alignment =
        Qt::AlignHCenter;
    band.AddLabel("QRLabel2", {130, 10, 60, 5}, ListFont(), page).Alignment = Qt::AlignRight;
    auto& time = band.AddLabel("QRLabel17", {0, 10, 120, 5}, ListFont());
    // Read when the band prints, so a download made after construction still shows its own time.
    time.OnPrint = [](TQRLabel&, std::string& value) { value = "下載時間：" + DownloadDateTime; };
}

TQRMemo& AddNotes(TQRBand& band, double top, const char* const* first, const char* const* last) {
    auto& notes = band.Add<TQRMemo>("QRMemo1", QRectF(0, top, PageWidth - 6, 5), ListFont(10));
    notes.Lines.assign(first, last);
    return notes;
}

} // namespace

TQRRptDldTitle::TQRRptDldTitle() {
    ReportTitle = ReferenceNotesTitle;
    Font = ListFont();
    AddFirstPage();
    AddSecondPage();
}

void TQRRptDldTitle::AddFirstPage() {
    TQRBand& band = AddBand(TQRBandType::Detail, "DetailBand1", 60);
    AddTimeAndPage(band, "第 1 頁 / 共 2 頁");
    band.AddLabel("QRLabel3", {0, 18, 60, 7}, ListFont(12, true), "請注意！");
    auto& warning = band.AddLabel("QRLabel4", {0, 26, PageWidth, 12}, ListFont(10),
                                  "本清單所列之所得及扣除額資料，僅供辦理結算申報時參考；"
                                  "未列示於本清單之所得，納稅義務人仍應依所得稅法規定自行申報。");
    warning.WordWrap = true;
    warning.AutoStretch = true;
    band.AddLabel("QRLabel5", {0, 40, 60, 7}, ListFont(12, true), "注意事項");
    AddNotes(band, 48, std::begin(FirstPageNotes), std::end(FirstPageNotes));
}

void TQRRptDldTitle::AddSecondPage() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRStringsBand1", 20);
    // Without the forced break these notes could follow directly under the first band, against the
    // page numbers printed on both.
    band.ForceNewPage = true;
    AddTimeAndPage(band, "第 2 頁 / 共 2 頁");
    AddNotes(band, 18, std::begin(SecondPageNotes), std::end(SecondPageNotes));
}
