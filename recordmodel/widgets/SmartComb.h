#pragma once
// A drop-down list of names whose codes come from one section of an
// ini-format code file, read and set by name or by code.
#include "platform/IniFile.h"

#include <QComboBox>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The reader of a code file section.
class TCodeIni : public TIniFile {
public:
    using TIniFile::TIniFile;
    // keys := the key names of the section in file order; values := the value
    // of each of them ('' when missing). The file is read once.
    void ReadCodes(const std::string& section, std::vector<std::string>& keys,
                   std::vector<std::string>& values);
};

class TSmartComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TSmartComboBox(QWidget* parent = nullptr);
    ~TSmartComboBox() override;

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& value) { fileName_ = value; }
    const QString& Section() const { return section_; }
    void SetSection(const QString& value) { section_ = value; }
    // False: keys are codes and values names; True: keys are names and values codes.
    bool ReverseCode() const { return reverseCode_; }
    void SetReverseCode(bool value);
    // Shows a message when a load cannot start.
    bool ShowError() const { return showError_; }
    void SetShowError(bool value) { showError_ = value; }

    QString CodeName() const;
    // Selects the first name equal to value, spaces ignored; no match keeps
    // the selection. Fires OnChange.
    void SetCodeName(const QString& value);
    QString CodeId() const;
    // Selects the name of the code, letter case ignored; none when absent.
    // Fires OnChange.
    void SetCodeId(const QString& value);

    // True loads the names and codes of the section; False empties the list.
    void LoadCodeFile(bool load);
    bool Loaded() const { return loaded_; }

    // The selection changed (picked by the user or set by name or code).
    std::function<void(TSmartComboBox&)> OnChange;

private:
    QString fileName_;
    QString section_;
    bool reverseCode_ = false;
    bool showError_ = false;
    bool loaded_ = false;
    QStringList codes_; // parallel to the items
    std::unique_ptr<TCodeIni> codeIni_;

    void Load();
    bool CanLoad();
    void Unload();
    void Change();
    void ShowLoadError(const char* text) const;
};
