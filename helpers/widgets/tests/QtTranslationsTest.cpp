/*
 * Loads Qt's translations, then builds a button box and a file chooser and compares their texts
 * with the Chinese ones expected. The chooser is also shown and saved as a picture.
 */
#include "helpers/widgets/QtTranslations.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

// The file chooser and the standard buttons speak the program's language.
TEST(QtTranslationsTest, QtsOwnDialogsShowTraditionalChinese) {
    QTranslator* translator = LoadQtTranslations();
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is installed by scripts/install-deps.sh";
    {
        QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), "是(&Y)");
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "取消");

        QFileDialog chooser(nullptr, QStringLiteral("讀取申報資料"));
        // The label looked up below is a child of Qt's own chooser, which a native dialog would
        // not build.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::ExistingFile);
        auto* lookIn = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text(), "尋找於：");
        ShowActive(chooser);
        SaveScreenshot(chooser, "QtTranslations", "file_chooser");
    }
    // The widgets above ended with their block, so the removal retranslates none of them.
    QApplication::removeTranslator(translator);
    delete translator;
}
