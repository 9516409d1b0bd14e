/*
 * Asks a question in a fixed-size form with a read-only memo and four buttons that the constructor
 * makes once. Prepare then fills in the texts, shows as many buttons as there are captions and
 * sets the result of each. It must run before exec, as ShowAskForm does.
 */
#include "helpers/widgets/MsgAskForm.h"

#include "helpers/widgets/MessageForm.h"
#include "recordmodel/widgets/Colors.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int ButtonLefts[] = {16, 184, 352, 520};

// Lists the buttons of a set in bit order, the order in which captions and results are matched to
// them.
std::vector<TMessageButton> Members(MessageButtonSet buttons) {
    std::vector<TMessageButton> members;
    for (int b = 0; b <= mbHelp; ++b)
        if (buttons & (1u << b))
            members.push_back(static_cast<TMessageButton>(b));
    return members;
}

} // namespace

TfrmMsgAsk::TfrmMsgAsk(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMsgAsk"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(696, 240);
    memoMsg = new QPlainTextEdit(this);
    memoMsg->setObjectName(QStringLiteral("memoMsg"));
    memoMsg->setGeometry(24, 16, 641, 113);
    memoMsg->setReadOnly(true);
    memoMsg->setFrameShape(QFrame::NoFrame);
    QPalette p = memoMsg->palette();
    p.setColor(QPalette::Base, ColorFromTColor(clMenu));
    memoMsg->setPalette(p);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("btnMsg%1").arg(i + 1));
        button->setGeometry(ButtonLefts[i], 152, 150, 33);
        // Without auto-default, Enter pressed in the memo does not set off a button.
        button->setAutoDefault(false);
        // The result is looked up at the click, so the values Prepare stores later still count.
        connect(button, &QPushButton::clicked, this, [this, i] { done(results_[i]); });
        btnMsg[i] = button;
    }
}

void TfrmMsgAsk::Prepare(const QString& text, const QString& title, MessageButtonSet buttons,
                         const QStringList& captions) {
    setWindowTitle(title);
    memoMsg->setPlainText(text);
    // A screen reader reads the question as the box opens and on the memo.
    setAccessibleDescription(text);
    memoMsg->setAccessibleName(text);
    const std::vector<TMessageButton> members = Members(buttons);
    // The captions decide how many buttons show; those after the fourth are dropped.
    QStringList shown = captions.mid(0, 4);
    if (shown.isEmpty()) {
        // Without captions the members show their default captions, so that
        // the form always has a button that closes it.
        for (size_t i = 0; i < members.size() && i < 4; ++i)
            shown << MessageButtonCaption(members[i]);
        // An empty set without captions still gets one button, which answers 1 because no member
        // stands behind it.
        if (shown.isEmpty())
            shown << MessageButtonCaption(mbOK);
    }
    for (int i = 0; i < 4; ++i) {
        btnMsg[i]->setVisible(i < shown.size());
        if (i < shown.size())
            btnMsg[i]->setText(shown[i]);
        // A button beyond the members answers its own position: with three captions for Yes and
        // No, the third returns 3.
        results_[i] = i < static_cast<int>(members.size()) ? ButtonModalResult(members[i]) : i + 1;
    }
    // The focus starts on the first button, as in the message boxes.
    btnMsg[0]->setFocus(Qt::OtherFocusReason);
}

int ShowAskForm(const QString& text, const QString& title, MessageButtonSet buttons,
                const QStringList& captions) {
    TfrmMsgAsk form;
    form.Prepare(text, title, buttons, captions);
    return form.exec();
}
