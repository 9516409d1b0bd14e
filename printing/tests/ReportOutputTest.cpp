/*
 * Checks how finished report pages are saved, loaded, previewed, printed, rendered in grey and
 * written as password-protected PDFs. Small reports are prepared in memory, and SavePages turns
 * their pages into the bytes that the preview and print routines read back from a file. A recorder
 * stands in for the previewer and scripted answers for the dialogs. Globals such as TempDir,
 * FilePassword and CurrentDataFile steer the output, so the fixture sets them before a test and
 * clears them after it. The PDFs are judged from outside, by qpdf and the Poppler tools.
 */
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/CusDialog.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/tests/TestFolder.h"
#include "printing/QuickRep.h"
#include "printing/ReportCopies.h"
#include "printing/ReportOutput.h"
#include "printing/tests/RunCommand.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QPrinter>

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sstream>
#include <sys/ioctl.h>

using ::testing::ElementsAre;

namespace {

// Unless a test loads the message list, these texts are the bare keys, such as
// "Error_Print_NoPrinter".
std::vector<std::string> MessageTexts(const ScriptedUserInterface& ui) {
    std::vector<std::string> texts;
    for (const MessageRequest& m : ui.messages)
        texts.push_back(m.text);
    return texts;
}

// A folder nobody may write to while it lives: mode 0500, and immutable
// as well when the tests run as root (who writes through modes).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
        std::filesystem::permissions(folder_,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // For an ordinary user the mode alone is enough and no flag is tried. For root it counts
        // as applied only if the file system accepted the immutable flag.
        applied_ = ::geteuid() != 0 || SetImmutable(true);
    }
    // The flag has to go before the mode is restored, since Linux refuses a mode change on an
    // immutable folder. Without both steps the test folder could not be deleted afterwards.
    ~ReadOnlyFolder() {
        if (::geteuid() == 0)
            SetImmutable(false);
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    }
    // To be asserted by the user of this class: where the flag is not supported, root can still
    // write and a test of failing writes would prove nothing.
    bool Applied() const { return applied_; }

private:
    bool SetImmutable(bool on) {
        int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // Each step runs only if the one before it succeeded. The present flags are read first and
        // just the immutable bit is changed, so other attributes of the folder are kept. The comma
        // expression puts the assignment inside the condition, and only the ioctl after it decides
        // the result.
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                     ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0)
            ::close(fd);
        return done;
    }
    std::string folder_;
    bool applied_ = false;
};

// Pages of every kind of step: texts, frames, a bitmap and a drawing.
TQRPreparedPages SamplePages(int count) {
    TQuickRep report;
    // The band is so tall that one printing fills a page, which makes the number of printings the
    // number of pages.
    TQRBand& band = report.AddBand(TQRBandType::SubDetail, "band", 250);
    band.AddLabel("title", {0, 0, 190, 10}, ProgramFont(QStringLiteral("標楷體"), 16),
                  "綜合所得稅結算稅額繳款書")
        .Frame = frAll;
    band.Add<TQRShape>("line", QRectF(0, 20, 190, 1), TQRShape::HorLine);
    auto& bars = band.Add<TQRImage>("qrimgBarcode1", QRectF(0, 30, 60, 20));
    bars.Picture = QImage(142, 40, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before the bars are drawn. They stand
    // at x = 10, 16 and so on up to 124, which makes 20 bars one pixel wide with white between
    // them.
    bars.Picture.fill(Qt::white);
    for (int x = 10; x < 130; x += 6)
        for (int y = 0; y < 40; ++y)
            bars.Picture.setPixel(x, y, qRgb(0, 0, 0));
    auto& name = band.Add<TQRImage>("ImgNM1", QRectF(0, 60, 50, 8));
    name.Canvas().DrawText({0, 0}, "陳怡君", ProgramFont(QStringLiteral("細明體"), 12));
    // NeedData is asked before a printing and AfterPrint counts it. With count 2 the band prints
    // while printed is 0 and 1 and stops at 2. Both lambdas refer to locals, so Prepare has to run
    // before this function returns.
    int printed = 0;
    band.NeedData = [&] { return printed < count; };
    band.AfterPrint = [&](TQRBand&, bool) { ++printed; };
    report.Prepare();
    return report.QRPrinter();
}

// A page of the colours and shades a picture may bring: colour fills,
// colour and grey bitmaps, texts and lines in colour and in grey.
TQRPreparedPages ColourPage() {
    TQuickRep report;
    TQRBand& band = report.AddBand(TQRBandType::SubDetail, "band", 250);
    const QColor colours[] = {Qt::red, Qt::darkGreen, QColor(30, 60, 200), QColor(128, 128, 128), QColor(250, 240, 10)};
    // Five rows 10 apart with boxes 8 high end at 48, clear of the pictures that begin at 60.
    double y = 0;
    for (const QColor& colour : colours) {
        auto& shape = band.Add<TQRShape>("box", QRectF(0, y, 60, 8));
        shape.Fill = colour;
        // The outline is darker than the fill, so the edge has a shade of its own to be converted.
        shape.Color = colour.darker();
        auto& label = band.AddLabel("text", {70, y, 120, 8}, ProgramFont(QStringLiteral("細明體"), 11),
                                    "綜合所得稅 12,345 元");
        label.Color = colour;
        y += 10;
    }
    auto& photo = band.Add<TQRImage>("photo", QRectF(0, 60, 80, 40));
    photo.Fit = TQRImage::Stretch;
    photo.Picture = QImage(97, 51, QImage::Format_ARGB32);
    // The colours wrap at 256 and so jump sharply between neighbours: red goes from 255 at x = 51
    // to 4 at x = 52. Alpha runs from 40 to 186 over these 97 by 51 pixels, so every pixel is
    // blended with the page beneath it and none is opaque or fully clear.
    for (int x = 0; x < photo.Picture.width(); ++x)
        for (int py = 0; py < photo.Picture.height(); ++py)
            photo.Picture.setPixel(x, py, qRgba(x * 5 % 256, py * 9 % 256, (x * py) % 256, 40 + (x + py) % 216));
    auto& grey = band.Add<TQRImage>("grey", QRectF(90, 60, 50, 30));
    grey.Fit = TQRImage::KeepAspect;
    grey.Picture = QImage(33, 20, QImage::Format_Grayscale8);
    // A ramp from black at x = 0 to 224 at x = 32, in steps of 7 that stay within a byte.
    for (int x = 0; x < grey.Picture.width(); ++x)
        for (int py = 0; py < grey.Picture.height(); ++py)
            grey.Picture.setPixel(x, py, qRgb(x * 7, x * 7, x * 7));
    band.Add<TQRShape>("rule", QRectF(0, 110, 190, 1), TQRShape::HorLine).Color = QColor(200, 0, 0);
    report.Prepare();
    return report.QRPrinter();
}

// The pixels of two grey images that differ, "" when none do.
std::string GreyDifference(const QImage& expected, const QImage& actual) {
    // Equal sizes are required first, as the loops below index both images by the dimensions of
    // the expected one.
    if (expected.size() != actual.size())
        return "sizes differ";
    int count = 0;
    QPoint first;
    // Reads one byte per pixel, so both images must be in an 8-bit format. The counter is raised
    // only where the bytes differ, because && stops before it otherwise, and the first hit in row
    // order is remembered for the message.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (expected.constScanLine(y)[x] != actual.constScanLine(y)[x] && count++ == 0)
                first = {x, y};
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels differ, the first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y());
}

// A page painted in colour and then made grey, as the grey rendering must show it.
QImage ColourMadeGrey(const TQRPage& page, double dpi) {
    // The reference takes the slow way on purpose: the page is painted in RGB and Qt converts the
    // finished image. Direct grey rendering is held against it.
    return RenderPage(page, dpi, QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8);
}

class ReportOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Work files go to a folder of their own, apart from the tests' input and output in data,
        // so that TempDirEmpty can tell whether any were left.
        TempDir = temp.Dir();
        FilePassword.clear();
        // The save dialog starts in the folder of this file, which is why a test below expects
        // data's root there.
        CurrentDataFile = data.Path("王小明.NTW");
        previewed.clear();
        SetReportPreviewer([this](const TQRPreparedPages& pages, const std::string& caption) {
            previewed.push_back(caption);
            previewedPages = pages.PageCount();
        });
    }
    void TearDown() override {
        // Both hooks are global and hold lambdas that refer to this fixture or to a test's locals,
        // so they must not outlive the test.
        SetReportPreviewer({});
        SetReportPrinterFactory({});
        TempDir.clear();
        FilePassword.clear();
        CurrentDataFile.clear();
    }

    bool TempDirEmpty() const { return std::filesystem::is_empty(temp.Root()); }

    // MakePDF sends preview and print alike into a PDF. The owner's name goes into the proposed
    // file name, and the ID is the password used when the user declines to set one.
    TReportOutputSettings PDFSettings() const {
        TReportOutputSettings settings;
        settings.MakePDF = true;
        settings.OwnerName = "王小明";
        settings.TaxpayerIDN = "A123456789";
        return settings;
    }

    TestFolder temp, data;
    ScopedScriptedUserInterface ui;
    std::vector<std::string> previewed;
    int previewedPages = 0;
};

} // namespace

TEST_F(ReportOutputTest, SavedPagesRoundTripAndIgnoreTrailingBytes) {
    const TQRPreparedPages pages = SamplePages(2);
    std::string saved = SavePages(pages);
    // Bytes appended after the saved pages, here an owner trailer, must not disturb loading: the
    // reader has to stop where its own data ends.
    TQRPreparedPages loaded = LoadPages(saved + OwnerTrailer("A123XXX789-075"));
    EXPECT_EQ(loaded.Trace(), pages.Trace());
    // 142x40 is the bitmap's own size in pixels. It shows that the trace does cover the picture,
    // so that the equality above says something about it.
    EXPECT_NE(pages.Trace().find("I 100,400 376,106 142x40"), std::string::npos) << pages.Trace();
    EXPECT_EQ(RenderPage(loaded.pages[1], 96).pixel(300, 150),
              RenderPage(pages.pages[1], 96).pixel(300, 150));

    const std::string file = data.Write("Decript.Tmp", saved);
    // Loading puts the pages into the shared QRBlank report and takes the duplex setting from the
    // second argument.
    ASSERT_TRUE(LoadReportFile(file, true));
    EXPECT_EQ(QRBlank().Pages.Trace(), pages.Trace());
    EXPECT_TRUE(QRBlank().Duplex);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(ReportOutputTest, DamagedSavedPagesAreRefusedWithAMessage) {
    const std::string saved = SavePages(SamplePages(1));
    std::string flipped = saved;
    // Flips a single bit in the middle. The length stays right, so only a check of the content can
    // notice it.
    flipped[saved.size() / 2] ^= 0x10;
    std::string wrongCount = saved;
    // Makes the saved data announce more pages than the single one it holds.
    wrongCount[15] = 9;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"cut", saved.substr(0, saved.size() - 40)},
        {"flipped", flipped},
        {"more pages than held", wrongCount},
        {"another file", "%PDF-1.4 not saved pages at all"},
    };
    for (const auto& [what, bytes] : cases) {
        ui->messages.clear();
        EXPECT_FALSE(LoadReportFile(data.Write("bad.Tmp", bytes), false)) << what;
        EXPECT_THAT(MessageTexts(*ui), ElementsAre("Error_Print_FileNotFound")) << what;
    }
    ui->messages.clear();
    // A missing file is refused like a damaged one but without a message, so callers cannot count
    // on the user having been told.
    EXPECT_FALSE(LoadReportFile(data.Path("missing.Tmp"), false));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(ReportOutputTest, PreviewShowsTheLoadedPagesAndPrintGoesToThePrinter) {
    const std::string file = data.Write("Decript.Tmp", SavePages(SamplePages(2)));
    // Default settings leave MakePDF off, so the pages reach the previewer with their caption.
    PreviewReportFile(file, "收執聯", {});
    EXPECT_THAT(previewed, ElementsAre("收執聯"));
    EXPECT_EQ(previewedPages, 2);

    // A printer writing a PDF file stands for the printer.
    const std::string printed = data.Path("printed.pdf");
    SetReportPrinterFactory([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(printed));
        return printer;
    });
    TReportOutputSettings settings;
    settings.DuplexPrint = true;
    PrintReportFile(file, "附件寄送信函封面", settings);
    auto [info, code] = RunCommand("pdfinfo '" + printed + "'");
    EXPECT_EQ(code, 0) << info;
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // A4 is 210 by 297 mm; at 72 points to 25.4 mm that gives 595 by 842.
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    auto [text, textCode] = RunCommand("pdftotext '" + printed + "' -");
    // Printing keeps text as text, so it can be extracted. SaveReportAsPDF stores page images
    // instead.
    EXPECT_NE(text.find("綜合所得稅結算稅額繳款書"), std::string::npos) << text;

    // A factory that returns no printer stands for a machine without one: the result is a message
    // and not a crash.
    SetReportPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
    ui->messages.clear();
    PrintReportFile(file, "收執聯", {});
    EXPECT_THAT(MessageTexts(*ui), ElementsAre("Error_Print_NoPrinter"));
}

TEST_F(ReportOutputTest, PDFHoldsGreyPageImagesBehindAnAES256Password) {
    const std::string pdf = data.Path("105年度-王小明-收執聯.pdf");
    ASSERT_TRUE(SaveReportAsPDF(SamplePages(3), pdf, "abcd1234"));
    EXPECT_TRUE(TempDirEmpty());
    // qpdf ends with 0 here when the file cannot be opened without a password.
    EXPECT_EQ(RunCommand("qpdf --requires-password '" + pdf + "'").second, 0);
    auto [encryption, code] = RunCommand("qpdf --password=abcd1234 --show-encryption '" + pdf + "'");
    EXPECT_EQ(code, 0) << encryption;
    // Revision 6 of the PDF security handler together with AESv3 means AES with a 256-bit key.
    EXPECT_NE(encryption.find("R = 6"), std::string::npos) << encryption;
    EXPECT_NE(encryption.find("AESv3"), std::string::npos) << encryption;
    auto [images, imagesCode] = RunCommand("pdfimages -upw abcd1234 -list '" + pdf + "'");
    EXPECT_EQ(imagesCode, 0) << images;
    std::vector<std::string> rows;
    // The list begins with a heading that contains "page", which the filter drops along with the
    // ruler line. One row per page must remain: 3 pages, 3 images.
    std::istringstream lines(images);
    for (std::string line; std::getline(lines, line);)
        if (line.find("image") != std::string::npos && line.find("page") == std::string::npos)
            rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u) << images;
    for (const std::string& row : rows) {
        EXPECT_NE(row.find(" gray "), std::string::npos) << row;
        EXPECT_NE(row.find(" 300   300 "), std::string::npos) << row;
    }
    EXPECT_NE(RunCommand("pdfinfo '" + pdf + "'").second, 0);
}

TEST_F(ReportOutputTest, AFailedPDFLeavesNoFileAndSaysSo) {
    const std::string folder = data.Path("readonly");
    std::filesystem::create_directories(folder);
    // Declared after the folder exists and destroyed at the end of the test, so the folder is
    // writable again before the fixture removes it.
    ReadOnlyFolder readOnly(folder);
    ASSERT_TRUE(readOnly.Applied());
    EXPECT_FALSE(SaveReportAsPDF(SamplePages(1), folder + "/out.pdf", "abcd1234"));
    EXPECT_THAT(MessageTexts(*ui), ElementsAre("Error_Print_CanNotCreateReport"));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The password ladder of every PDF writer, through the output routine.
TEST_F(ReportOutputTest, NoFilePasswordAndNoGivesTheIDForThisAndLaterPDFs) {
    const std::string file = data.Write("Decript.Tmp", SavePages(SamplePages(1)));
    // The first answer has no extension and must come out as first.pdf; the second already has one
    // and must not get another.
    ui->fileAnswers = {data.Path("first"), data.Path("second.pdf")};
    ui->messageAnswers = {mrNo};
    {
        // The texts as the user reads them.
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        // Puts the bare keys back at the end of this block, even if something in it leaves early.
        struct ClearList {
            ~ClearList() { LoadMessageList("/nonexistent/MsgList.Txt"); }
        } clear;
        PreviewReportFile(file, "收執聯", PDFSettings());
    }
    // The question comes first, then the notice that names the ID in masked form.
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_TRUE(ui->messages[0].text.starts_with("是否要為申報資料檔設定保護密碼？")) << ui->messages[0].text;
    EXPECT_NE(ui->messages[1].text.find("（A12XXXX789）作為保護密碼"), std::string::npos)
        << ui->messages[1].text;
    // The ID is kept as the file password, and that is what spares the second PDF the question.
    EXPECT_EQ(FilePassword, "A123456789");
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].fileName, "105年度-王小明-收執聯.pdf");
    EXPECT_EQ(ui->fileRequests[0].folder, data.Root());
    EXPECT_THAT(ui->waitTexts, ElementsAre("產製PDF中，請稍候..."));
    // Zero means that the wait notice was closed again as often as it was opened.
    EXPECT_EQ(ui->waitDepth, 0);
    EXPECT_EQ(RunCommand("qpdf --password=A123456789 --check '" + data.Path("first.pdf") + "'").second, 0);
    EXPECT_TRUE(previewed.empty());

    // Without a name the two hyphens stand together.
    EXPECT_EQ(ProposedPDFName("", "繳款書"), "105年度--繳款書.pdf");

    // The second PDF is not asked again.
    ui->messages.clear();
    // The print routine takes the same way to a PDF as the preview, and uses up the second file
    // answer.
    PrintReportFile(file, "繳款書", PDFSettings());
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_TRUE(ui->passwordModes.empty());
    EXPECT_EQ(RunCommand("qpdf --password=A123456789 --check '" + data.Path("second.pdf") + "'").second, 0);
    EXPECT_TRUE(TempDirEmpty());
}

TEST_F(ReportOutputTest, AWeakFilePasswordAsksAgainForThisPDFOnly) {
    const std::string file = data.Write("Decript.Tmp", SavePages(SamplePages(1)));
    FilePassword = "12345678";
    ui->fileAnswers = {data.Path("weak.pdf")};
    ui->passwordAnswers = {std::string("pdf5678x")};
    PreviewReportFile(file, "收執聯", PDFSettings());
    EXPECT_THAT(MessageTexts(*ui), ElementsAre("密碼強度不足，請重新輸入"));
    // The dialog is opened in mode 2 here, whereas the export's ladder opens it in mode 1.
    EXPECT_THAT(ui->passwordModes, ElementsAre(2));
    // Unlike in the export, the new password does not replace the stored one. The next two checks
    // show that the PDF opens with the typed password and not with the weak one.
    EXPECT_EQ(FilePassword, "12345678");
    EXPECT_EQ(RunCommand("qpdf --password=pdf5678x --check '" + data.Path("weak.pdf") + "'").second, 0);
    EXPECT_NE(RunCommand("qpdf --password=12345678 --check '" + data.Path("weak.pdf") + "'").second, 0);
}

TEST_F(ReportOutputTest, AStrongFilePasswordIsUsedSilently) {
    const std::string file = data.Write("Decript.Tmp", SavePages(SamplePages(1)));
    // The blanks around the password are deliberate: the PDF has to open with the trimmed form, so
    // they may not become part of the key.
    FilePassword = " Tax2016pw ";
    ui->fileAnswers = {data.Path("strong.pdf")};
    PreviewReportFile(file, "收執聯", PDFSettings());
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_TRUE(ui->passwordModes.empty());
    EXPECT_EQ(RunCommand("qpdf --password=Tax2016pw --check '" + data.Path("strong.pdf") + "'").second, 0);
}

TEST_F(ReportOutputTest, ACancelledDialogOrSaveWritesNothing) {
    const std::string file = data.Write("Decript.Tmp", SavePages(SamplePages(1)));
    // The save dialog cancelled: nothing is asked.
    ui->fileAnswers = {std::nullopt};
    // The file is chosen before any password matter is raised, so cancelling here leaves nothing
    // to ask.
    PreviewReportFile(file, "收執聯", PDFSettings());
    EXPECT_TRUE(ui->messages.empty());
    // The password dialog closed with Esc.
    ui->fileAnswers = {data.Path("esc.pdf")};
    ui->messageAnswers = {mrYes};
    ui->passwordAnswers = {std::nullopt};
    PreviewReportFile(file, "收執聯", PDFSettings());
    EXPECT_THAT(MessageTexts(*ui), ElementsAre("Hint_password_Choice"));
    // Esc is not the same as No: the ID does not step in, the PDF is given up, and the wait notice
    // is never shown.
    EXPECT_TRUE(FilePassword.empty());
    EXPECT_FALSE(std::filesystem::exists(data.Path("esc.pdf")));
    EXPECT_TRUE(ui->waitTexts.empty());
}

// Grey pages are what the colour page made grey shows, pixel for pixel:
// anti-aliased glyph edges, colour fills and pictures, at print and screen
// resolutions.
TEST_F(ReportOutputTest, GreyPagesHoldThePixelsOfTheColourPageMadeGrey) {
    const TQRPreparedPages sample = SamplePages(2), colour = ColourPage();
    // The pointers refer to pages inside the two sets above, which therefore have to live as long
    // as the loop.
    const std::pair<const TQRPage*, const char*> pages[] = {
        {&sample.pages.at(0), "sample"}, {&sample.pages.at(1), "sample, second page"}, {&colour.pages.at(0), "colour"}};
    for (auto [page, name] : pages)
        for (double dpi : {300.0, 96.0, 150.0}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(int(dpi)) + " dpi");
            const QImage grey = RenderPage(*page, dpi, QImage::Format_Grayscale8);
            EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
            // Comparing with an empty text makes a failure print how many pixels differ and where
            // the first one is.
            EXPECT_EQ(GreyDifference(ColourMadeGrey(*page, dpi), grey), "");
        }
    EXPECT_TRUE(HasContent(SaveScreenshot(RenderPage(colour.pages.at(0), 96, QImage::Format_Grayscale8),
                                          "ReportOutput", "colour-page-grey")));
}

// The page images of the PDF are the grey pages as rendered, in size and in
// every pixel, one image of its own a page.
TEST_F(ReportOutputTest, PDFPageImagesAreTheRenderedGreyPages) {
    const TQRPreparedPages sample = SamplePages(2), colour = ColourPage();
    // The colour page is added to a copy, so one PDF covers plain pages and a page with fills and
    // blended pictures.
    TQRPreparedPages pages = sample;
    pages.pages.push_back(colour.pages.at(0));
    const std::string pdf = data.Path("pages.pdf");
    ASSERT_TRUE(SaveReportAsPDF(pages, pdf, "abcd1234"));
    const std::string prefix = data.Path("image");
    auto [out, code] = RunCommand("pdfimages -upw abcd1234 -png '" + pdf + "' '" + prefix + "'");
    ASSERT_EQ(code, 0) << out;
    for (size_t i = 0; i < pages.pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        char name[32];
        // pdfimages numbers its files from 000, so page 1 is in image-000.png.
        std::snprintf(name, sizeof name, "-%03zu.png", i);
        const QImage extracted(QString::fromStdString(prefix + name));
        ASSERT_FALSE(extracted.isNull());
        EXPECT_EQ(extracted.format(), QImage::Format_Grayscale8);
        // The resolution must be the one the PDF writer renders at; at any other the sizes would
        // already differ.
        EXPECT_EQ(GreyDifference(RenderPage(pages.pages[i], 300, QImage::Format_Grayscale8),
                                 extracted.convertToFormat(QImage::Format_Grayscale8)),
                  "");
    }
    // Three pages give the numbers 000 to 002. A fourth file would mean that some page is made of
    // more than one image.
    EXPECT_FALSE(std::filesystem::exists(prefix + "-003.png"));
}
