#pragma once
// What the reference lists of downloaded data share: the page header with
// "第 x 頁／共 n 頁" and the download time, the identity lines, the persons
// band, name pictures, and bands repeated once per record of a set.
#include "printing/QuickRep.h"

#include <QFont>

#include <functional>
#include <string>
#include <string_view>

class TdmZVRMain;
class TMemoryParsing;

// The report titles.
inline constexpr const char* IncomeListTitle = "105年度綜合所得稅電子結算〔網路〕申報所得資料參考清單";
inline constexpr const char* DeductionListTitle = "105年度綜合所得稅電子結算〔網路〕申報扣除額資料參考清單";

// The text after "使用憑證種類：": of the household lists by LoginMode, of a
// spouse's or dependant's lists by DepDownloadMethod; any other value keeps
// "自然人憑證IC卡".
std::string HouseholdMethodText(int loginMode);
std::string MemberMethodText(int depDownloadMethod);

// The fonts of the lists (細明體).
QFont ListFont(int pointSize = 9, bool bold = false);

// A record set's field as UTF-8.
std::string FieldUtf8(const TMemoryParsing& set, std::string_view field);

// The report a reference list is: A4 portrait, every page counted in
// ReportPageNo, and a page header of the title, "第 x 頁／共 n 頁" and
// "下載時間：" + DownloadDateTime.
class TQRReferenceList : public TQuickRep {
public:
    TQRReferenceList(TdmZVRMain& dm, const std::string& title);

protected:
    // A band printed once per record of the set while the counter is below
    // its record count. The heading band before it resets the counter after
    // it prints (ResetAfter).
    TQRBand& AddRowBand(const std::string& name, double height, TMemoryParsing& set, int& counter);
    // The row band's BeforePrint: moves the set to the counter's record,
    // steps the counter and lets `fill` fill the band (it may suppress it).
    static void FillRows(TQRBand& band, TMemoryParsing& set, int& counter, std::function<void(bool& print)> fill);
    static void ResetAfter(TQRBand& band, int& counter);
    // A label of a row, cleared or set by each row.
    TQRLabel& Cell(TQRBand& band, const std::string& name, double x, double width, double height = 5,
                   Qt::Alignment alignment = Qt::AlignLeft);
    // A name picture of a row.
    TQRImage& NameCell(TQRBand& band, const std::string& name, double x, double width);
    // Draws the person's name: the fallback when given, else NM of the
    // person in mpAllDepnts (nothing for a person who is not there).
    void DrawName(TQRImage& image, const std::string& idn, const std::string* ownName);
    // The notice lines of a list: a bold "請注意！" heading, the text, then
    // the identity lines "下載人身分證號：" and "使用憑證種類：".
    void AddIdentityLines(TQRBand& band, double top, const std::function<std::string()>& idn,
                          const std::function<std::string()>& method);
    // The persons band: one row a record of mpAllDepnts, its ID and name.
    void AddPersonsBand(const std::string& name, int& counter);

    TdmZVRMain& dm_;
};
