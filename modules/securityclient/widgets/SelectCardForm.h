#pragma once
// TfrmSelectCard: the choice of the card when more than one reader holds
// one. It lists the readers; OK (or a double click) takes the selected one,
// Cancel or closing the window takes none.
#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class TfrmSelectCard : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSelectCard(const std::vector<std::string>& readers, QWidget* parent = nullptr);

    // Shows the dialog modally; the chosen reader, nullopt on Cancel.
    std::optional<std::string> Execute();

    void btnOKClick();
    void btnCancelClick();

    QLabel* lblPrompt;
    QListWidget* lstReaders;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void BuildForm(const std::vector<std::string>& readers);
    std::optional<std::string> chosen_;
};
