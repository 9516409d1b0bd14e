#include "printing/widgets/PrintSetting.h"

#include "helpers/CusDialog.h"
#include "platform/IniFile.h"
#include "printing/PrintSettings.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/ProgramFont.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace {

const char* const kFontName = "新細明體";

template <typename T> T* Place(QWidget* parent, const char* name, QRect geometry, const QString& caption = {}) {
    T* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    if constexpr (requires { widget->setText(caption); })
        if (!caption.isEmpty())
            widget->setText(caption);
    if constexpr (requires { widget->setTitle(caption); })
        if (!caption.isEmpty())
            widget->setTitle(caption);
    return widget;
}

} // namespace

TfrmPrintSetting::TfrmPrintSetting(QWidget* parent) : QDialog(parent) { Build(); }

void TfrmPrintSetting::Build() {
    setObjectName(QStringLiteral("frmPrintSetting"));
    setWindowTitle(QStringLiteral("列印設定"));
    setFixedSize(300, 190);
    setFont(ProgramFontPixels(kFontName, 16));

    rdPrint = Place<QGroupBox>(this, "rdPrint", QRect(12, 8, 276, 60));
    rdPrintSingle = Place<QRadioButton>(rdPrint, "rdPrintSingle", QRect(12, 20, 120, 28), QStringLiteral("單面列印"));
    rdPrintDouble = Place<QRadioButton>(rdPrint, "rdPrintDouble", QRect(144, 20, 120, 28), QStringLiteral("雙面列印"));
    sides_ = new QButtonGroup(this);
    sides_->addButton(rdPrintSingle, 0);
    sides_->addButton(rdPrintDouble, 1);
    rdPrintSingle->setChecked(true);

    grp1 = Place<QGroupBox>(this, "grp1", QRect(12, 74, 276, 52));
    chkPDF = Place<QCheckBox>(grp1, "chkPDF", QRect(12, 14, 200, 28), QStringLiteral("產生PDF"));

    btnOK = Place<TGradBtn>(this, "btnOK", QRect(40, 138, 100, 36), QStringLiteral("確定"));
    btnCancle = Place<TGradBtn>(this, "btnCancle", QRect(160, 138, 100, 36), QStringLiteral("取消"));
    connect(btnOK, &TGradBtn::clicked, this, &TfrmPrintSetting::btnOKClick);
    connect(btnCancle, &TGradBtn::clicked, this, &TfrmPrintSetting::btnCancleClick);
}

int TfrmPrintSetting::PrintIndex() const { return sides_->checkedId(); }

void TfrmPrintSetting::SetPrintIndex(int index) {
    if (QAbstractButton* button = sides_->button(index))
        button->setChecked(true);
}

bool TfrmPrintSetting::Execute() {
    exec();
    return PrintSettingOK;
}

void TfrmPrintSetting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmPrintSetting::FormShow() {
    PrintSettingOK = false;
    const TPrintSettingsChoice choice = ReadPrintSettingsFile();
    PrintTypeStored = choice.stored;
    if (choice.stored && choice.duplex)
        SetPrintIndex(*choice.duplex ? 1 : 0);
    chkPDF->setChecked(choice.pdf);
}

void TfrmPrintSetting::btnOKClick() {
    DuplexPrint = PrintIndex() != 0;
    MakePDF = chkPDF->isChecked();
    PrintTypeStored = true;
    try {
        WritePrintSettings(DuplexPrint, MakePDF);
    } catch (const EIniFileException& error) {
        // The choice holds for this run all the same.
        ShowMsgError(error.what());
    }
    accept();
    PrintSettingOK = true;
}

void TfrmPrintSetting::btnCancleClick() { reject(); }
