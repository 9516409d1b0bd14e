/*
 * Fills a drop-down list from one section of a CP950 ini file and translates between the shown
 * name and its code. The codes sit in a list parallel to the items, so the current index finds the
 * code. File name and section must be set before LoadCodeFile(true). User picks and both setters
 * report through Change, while loading and unloading do not.
 */
#include "recordmodel/widgets/SmartComb.h"

#include "helpers/Cp950.h"
#include "helpers/UserInterface.h"
#include "recordmodel/widgets/JDBText.h"

#include <filesystem>

namespace {

QStringList FromCp950(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& text : texts)
        list.append(Cp950ToQString(text));
    return list;
}

QString WithoutSpaces(QString text) {
    return text.remove(QLatin1Char(' '));
}

} // namespace

void TCodeIni::ReadCodes(const std::string& section, std::vector<std::string>& keys,
                         std::vector<std::string>& values) {
    const TIniDocument& document = Document();
    keys = document.KeyNames(section);
    values.clear();
    values.reserve(keys.size());
    // A key without a value still adds an empty string, so keys and values keep matching indexes.
    for (const auto& key : keys)
        values.push_back(document.Find(section, key).value_or(std::string()));
}

TSmartComboBox::TSmartComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setMaxVisibleItems(8);
    // The activated signal comes only from a user's pick, not from setCurrentIndex, so the setters
    // call Change themselves and OnChange is called once either way.
    connect(this, &QComboBox::activated, this, [this] { Change(); });
}

TSmartComboBox::~TSmartComboBox() = default;

void TSmartComboBox::SetReverseCode(bool value) {
    reverseCode_ = value;
    // A loaded list is emptied and read again, which drops the selection; if the second load
    // fails, the list stays empty. For the entry 01=North, false shows "North" with code "01",
    // true shows "01" with code "North".
    if (loaded_) {
        LoadCodeFile(false);
        LoadCodeFile(true);
    }
}

QString TSmartComboBox::CodeName() const {
    return currentIndex() >= 0 ? currentText() : QString();
}

QString TSmartComboBox::CodeId() const {
    const int index = currentIndex();
    return index >= 0 && index < codes_.size() ? codes_[index] : QString();
}

void TSmartComboBox::SetCodeName(const QString& value) {
    const QString wanted = WithoutSpaces(value);
    for (int i = 0; i < count(); ++i) {
        if (WithoutSpaces(itemText(i)) == wanted) {
            setCurrentIndex(i);
            break;
        }
    }
    Change();
}

// The first matching code wins; without a match index stays -1, which clears the selection.
void TSmartComboBox::SetCodeId(const QString& value) {
    int index = -1;
    for (qsizetype i = 0; i < codes_.size() && index < 0; ++i)
        if (codes_[i].compare(value, Qt::CaseInsensitive) == 0)
            index = static_cast<int>(i);
    setCurrentIndex(index);
    Change();
}

void TSmartComboBox::LoadCodeFile(bool load) {
    if (load)
        Load();
    else
        Unload();
}

bool TSmartComboBox::CanLoad() {
    if (fileName_.isEmpty()) {
        ShowLoadError("請輸入File Name");
        return false;
    }
    if (section_.isEmpty()) {
        ShowLoadError("請輸入Section");
        return false;
    }
    // With an error code argument a failing file query returns false instead of throwing, so it
    // ends in the message below.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(fileName_.toStdString(), ignored)) {
        ShowLoadError("File Name 錯誤");
        return false;
    }
    return true;
}

// The names and codes replace the list only when the whole section was read,
// so a failed load never leaves names and codes out of step.
void TSmartComboBox::Load() {
    try {
        if (!CanLoad())
            return;
        codeIni_ = std::make_unique<TCodeIni>(fileName_.toStdString());
        // The section name is looked up in the file's own encoding, so it is converted before the
        // search.
        const std::string section = Utf8ToCp950(section_.toStdString());
        if (!codeIni_->SectionExists(section)) {
            ShowLoadError("Section不存在");
            codeIni_.reset();
            return;
        }
        std::vector<std::string> keys, values;
        codeIni_->ReadCodes(section, keys, values);
        const QStringList names = FromCp950(reverseCode_ ? keys : values);
        codes_ = FromCp950(reverseCode_ ? values : keys);
        clear();
        addItems(names);
        // Adding items to an empty combo box selects the first one; this undoes that, so CodeId
        // stays empty until a choice is made.
        setCurrentIndex(-1);
        loaded_ = true;
    } catch (const std::exception&) {
        // A load that fails ends silently; the list stays as it was.
    }
}

void TSmartComboBox::Unload() {
    setCurrentIndex(-1);
    clear();
    codes_.clear();
    codeIni_.reset();
    loaded_ = false;
}

void TSmartComboBox::Change() {
    if (OnChange)
        OnChange(*this);
}

void TSmartComboBox::ShowLoadError(const char* text) const {
    if (!showError_)
        return;
    MessageRequest request;
    request.style = MessageStyle::SystemBox;
    request.kind = MessageKindInformation;
    request.text = text;
    UI().ShowMessage(request);
}
