#pragma once
// A stand-alone validated input box: typing restricted by a check kind, the
// text checked when the focus leaves, completion from a history list, Enter
// and Backspace in an empty box move the focus, and a read-only display mode.
#include <QLineEdit>
#include <QStringList>

#include <functional>

enum TCheckKind { ckNormal, ckNumber, ckEMail, ckIDN, ckBAN };

// Error numbers of CheckInput; the program's own check may add others.
enum TSmartEditError : int {
    seeNone = 0,
    seeRequired = 1,
    seeTooLarge = 2,
    seeTooSmall = 3,
    seeNotNumber = 4,
    seeIDN = 5,
    seeBAN = 6,
    seeEMail = 7,
};

class TSmartEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSmartEdit(QWidget* parent = nullptr);

    TCheckKind CheckKind() const { return checkKind_; }
    // A new kind empties the text.
    void SetCheckKind(TCheckKind value);
    // Decimals allowed for ckNumber (0: whole numbers).
    int Percision() const { return percision_; }
    void SetPercision(int value);
    // The range of ckNumber, checked only when MaxNumber > MinNumber.
    double MaxNumber() const { return maxNumber_; }
    void SetMaxNumber(double value);
    double MinNumber() const { return minNumber_; }
    void SetMinNumber(double value);
    bool Required() const { return required_; }
    void SetRequired(bool value) { required_ = value; }
    // The name that begins the error messages; empty until set.
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value) { caption_ = value; }
    bool DataReadOnly() const { return dataReadOnly_; }
    void SetDataReadOnly(bool value);
    const QStringList& HistoryList() const { return historyList_; }
    void SetHistoryList(const QStringList& value) { historyList_ = value; }
    bool HistoryHint() const { return historyHint_; }
    void SetHistoryHint(bool value) { historyHint_ = value; }

    // Checks the text (spaces removed) and returns the error number, also kept
    // as LastError(). Out-of-range numbers are removed from the box.
    int CheckInput();
    int LastError() const { return lastError_; }
    // Caption + the text of a built-in error number + "."; empty for others.
    QString ErrorMessage(int errorNo) const;

    // A check on leaving found an error.
    std::function<void(TSmartEdit&, int errCode, const QString& errMsg)> OnInputDataError;
    // The program's own check, run when the built-in check passed.
    std::function<void(TSmartEdit&, int& errorNo)> OnCheck;
    // The text changed (after the number filter).
    std::function<void(TSmartEdit&)> OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TCheckKind checkKind_ = ckNormal;
    int percision_ = 0;
    double maxNumber_ = 0;
    double minNumber_ = 0;
    bool required_ = false;
    QString caption_;
    bool dataReadOnly_ = false;
    QStringList historyList_;
    bool historyHint_ = false;
    int lastError_ = seeNone;
    bool filtering_ = false;

    // Stores a changed setting of the number filter and filters again.
    template <class T> void SetAndFilter(T& setting, T value);
    bool AcceptsCharacter(QChar c) const;
    bool AcceptsNumberCharacter(QChar c) const;
    void MoveFocusLater(bool next);
    void CompleteFromHistory();
    void Change();
    void FilterNumber();
    int CheckText();
    int CheckNumber();
    int CheckIDN() const;
};
