/*
 * Builds a modal message dialog without a layout manager, from the metrics of its font.
 * CreateMessageForm sizes margins and buttons first, then measures the wrapped text, adds both up
 * to a fixed client size, and at last places icon, text and buttons by those numbers.
 * ExecMessageForm then runs the finished dialog. One number serves as TMessageButton value, as bit
 * in a button set and as index into the tables here, so these must stay in step.
 */
#include "helpers/widgets/MessageForm.h"

#include "helpers/ApplicationTitle.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/Colors.h"
#include "recordmodel/widgets/GradBtn.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <array>

namespace {

struct ButtonInfo {
    const char* name;
    const char* caption;
};

// The position in this table is the button's bit number. The names become object names, by which
// reject finds the Cancel button.
constexpr ButtonInfo Buttons[] = {
    {"Yes", "是"},     {"No", "否"},       {"OK", "確認"},  {"Cancel", "取消"},      {"Abort", "放棄"},
    {"Retry", "重試"}, {"Ignore", "忽略"}, {"All", "全部"}, {"NoToAll", "全部取消"}, {"YesToAll", "全部確認"},
    {"Help", "輔助"},
};
constexpr int ButtonCount = std::size(Buttons);

// The measured width of each default caption, taken the first time the
// button is part of a dialog and kept for the run.
std::array<int, ButtonCount>& CaptionWidths() {
    static std::array<int, ButtonCount> widths = [] {
        std::array<int, ButtonCount> w;
        // -1 marks a caption that is not measured yet; a real width is never negative.
        w.fill(-1);
        return w;
    }();
    return widths;
}

// Computes a * b / c rounded to the nearest whole number, for values that are not negative and c
// above zero. MulDiv(10, 7, 4) is 17.5 and gives (140 + 4) / 8 = 18. The product is formed in 64
// bits so that it cannot overflow.
int MulDiv(int a, int b, int c) { return static_cast<int>((static_cast<int64_t>(a) * b * 2 + c) / (2 * c)); }

// Null for a kind outside the four; CreateMessageForm then leaves out the icon and shows the bare
// application title.
const char* KindTitle(TMessageKind kind) {
    static const char* const titles[] = {"警告", "嚴重錯誤", "訊息提醒", "要求確認"};
    return kind >= MessageKindWarning && kind <= MessageKindConfirmation ? titles[kind] : nullptr;
}

QStyle::StandardPixmap KindIcon(TMessageKind kind) {
    switch (kind) {
    case MessageKindWarning:
        return QStyle::SP_MessageBoxWarning;
    case MessageKindError:
        return QStyle::SP_MessageBoxCritical;
    case MessageKindInformation:
        return QStyle::SP_MessageBoxInformation;
    // Stands for the confirmation kind, since the icon is asked for only when KindTitle knows the
    // kind.
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

struct Spacing {
    int hMargin, vMargin, hSpacing, vSpacing, buttonHeight, buttonSpacing, buttonWidth;
};

// Sizes are given in quarters of the average letter width and eighths of the font height, so the
// dialog grows with its font. With cx 7 and cy 16 the margins are 14 and 16, a button is 28 high
// and at least 158 wide (90 * 7 / 4, rounded).
Spacing SpacingOf(const QFontMetrics& metrics, MessageButtonSet buttons) {
    const int cx =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
        52;
    const int cy = metrics.height();
    Spacing s{MulDiv(8, cx, 4),  MulDiv(8, cy, 8), MulDiv(10, cx, 4), MulDiv(10, cy, 8),
              MulDiv(14, cy, 8), MulDiv(4, cx, 4), MulDiv(90, cx, 4)};
    for (int b = 0; b < ButtonCount; ++b) {
        if (!(buttons & (1u << b)))
            continue;
        // A reference, so that the measured width lands in the shared cache. All buttons of a
        // dialog then take the widest width.
        int& cached = CaptionWidths()[b];
        if (cached < 0)
            cached = metrics.horizontalAdvance(QString::fromUtf8(Buttons[b].caption)) + 8;
        s.buttonWidth = std::max(s.buttonWidth, cached);
    }
    return s;
}

int CountButtons(MessageButtonSet buttons) {
    int n = 0;
    for (int b = 0; b < ButtonCount; ++b)
        n += (buttons >> b) & 1;
    return n;
}

QRect ScreenRect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The height the text may take: the free part of the screen less the
// buttons, the margins and a window manager's title bar and borders.
int TextRoom(const Spacing& s, const QFontMetrics& metrics) {
    constexpr int FrameAllowance = 48;
    QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().height() : 768;
    // At least three lines of text stay visible, however low the screen. With 1040 free pixels, a
    // button height of 28, spacing 20 and margin 16, the text may take 1040 - 48 - 28 - 20 - 32 =
    // 912.
    return std::max(3 * metrics.height(), room - FrameAllowance - s.buttonHeight - s.vSpacing - 2 * s.vMargin);
}

// The text in a label of its own size; a text taller than `room` in a
// scroll area that is `room` high. Returns what stands on the form.
QWidget* PlaceText(QWidget& form, QLabel& label, const QRect& at, int room) {
    if (at.height() <= room) {
        label.setParent(&form);
        label.setGeometry(at);
        return &label;
    }
    auto* scroller = new QScrollArea(&form);
    scroller->setObjectName(QStringLiteral("MessageScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    // The scroll area shows a part of a label that keeps its full size. setWidget hands the label
    // to the scroll area, which belongs to the form, so the label must come from the heap.
    label.setFixedSize(at.size());
    scroller->setWidget(&label);
    const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The scroll bar gets its own width beside the text; without it the bar would cover the line
    // ends, as sideways scrolling is off.
    scroller->setGeometry(at.x(), at.y(), at.width() + bar, room);
    return scroller;
}

} // namespace

const char* MessageButtonName(TMessageButton button) { return Buttons[button].name; }

QString MessageButtonCaption(TMessageButton button) { return QString::fromUtf8(Buttons[button].caption); }

void TMessageForm::reject() {
    // Doing nothing here keeps the dialog open, because QDialog leaves Escape and the closing of
    // the window to reject.
    if (findChild<TGradBtn*>(QString::fromUtf8(MessageButtonName(mbCancel)), Qt::FindDirectChildrenOnly))
        done(mrCancel);
}

TMessageForm::TMessageForm(QWidget* parent) : QDialog(parent) {
    // CustomizeWindowHint drops the default title bar buttons, so that just the title is asked
    // for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setLayoutDirection(QGuiApplication::layoutDirection());
}

std::unique_ptr<TMessageForm> CreateMessageForm(const QString& text, TMessageKind kind,
                                                MessageButtonSet buttons, TColor fontColor, int fontSize,
                                                const QStringList& captions) {
    auto form = std::make_unique<TMessageForm>();
    const QFont font = ProgramFont(QStringLiteral("細明體"), fontSize);
    form->setFont(font);
    const QFontMetrics metrics(font);
    const Spacing s = SpacingOf(metrics, buttons);

    const QRect screen = ScreenRect();
    // Lines wrap at half the screen width; a single word longer than that can make the rectangle
    // wider.
    const QRect textRect =
        metrics.boundingRect(QRect(0, 0, screen.width() / 2, 0), Qt::TextWordWrap | Qt::TextExpandTabs, text);
    const bool hasIcon = KindTitle(kind) != nullptr;
    const int textRoom = TextRoom(s, metrics);
    // The label is made one pixel higher than the measured text, so the same + 1 keeps this answer
    // equal to the one PlaceText reaches. If they differed, the form would be sized for the wrong
    // layout.
    const bool scrolls = textRect.height() + 1 > textRoom;
    const int scrollBar = scrolls ? form->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    int blockWidth = textRect.width() + scrollBar, blockHeight = scrolls ? textRoom : textRect.height();
    if (hasIcon) {
        blockWidth += s.hSpacing + 32;
        blockHeight = std::max(blockHeight, 32);
    }
    const int n = CountButtons(buttons);
    // Two buttons of 158 with 7 between them take 323. Without the test for n, an empty set would
    // give a negative width.
    const int groupWidth = n > 0 ? n * s.buttonWidth + (n - 1) * s.buttonSpacing : 0;
    const int clientWidth = std::max(blockWidth, groupWidth) + 2 * s.hMargin;
    const int clientHeight = blockHeight + s.buttonHeight + s.vSpacing + 2 * s.vMargin;
    form->setFixedSize(clientWidth, clientHeight);
    form->move(screen.center() - QPoint(clientWidth / 2, clientHeight / 2));
    const QString appTitle = QString::fromStdString(ApplicationTitle);
    form->setWindowTitle(hasIcon ? appTitle + "-" + QString::fromUtf8(KindTitle(kind)) : appTitle);

    if (hasIcon) {
        auto* image = new QLabel(form.get());
        image->setObjectName(QStringLiteral("Image"));
        image->setGeometry(s.hMargin, s.vMargin, 64, 64);
        image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        image->setPixmap(form->style()->standardIcon(KindIcon(kind)).pixmap(32, 32));
    }
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("MessageBak"));
    label->setWordWrap(true);
    // Plain text keeps markup characters in a message as they are and the layout in line with the
    // measured text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ColorFromTColor(fontColor));
    label->setPalette(p);
    // What is left of the block without text and scroll bar is the icon column: with spacing 18
    // and margin 14 the text starts at 18 + 32 + 14 = 64, without an icon at 14.
    int left = blockWidth - textRect.width() - scrollBar + s.hMargin;
    if (form->layoutDirection() == Qt::RightToLeft)
        left = clientWidth - left - textRect.width() - scrollBar;
    PlaceText(*form, *label, QRect(left + 1, s.vMargin + 1, textRect.width() + 1, textRect.height() + 1), textRoom);

    int x = (clientWidth - groupWidth) / 2;
    const int y = s.vMargin + blockHeight + s.vSpacing;
    int created = 0;
    for (int b = 0; b < ButtonCount; ++b) {
        if (!(buttons & (1u << b)))
            continue;
        auto kindOfButton = static_cast<TMessageButton>(b);
        auto* button = new TGradBtn(form.get());
        button->setObjectName(QString::fromUtf8(Buttons[b].name));
        // Captions are counted by buttons made, not by bit number: in a set of Yes and Cancel,
        // captions[1] goes to Cancel.
        QString caption = created < captions.size() ? captions[created] : QString();
        button->setText(caption.isEmpty() ? MessageButtonCaption(kindOfButton) : caption);
        button->setCursor(Qt::PointingHandCursor);
        button->SetSwapColors(false);
        button->SetModalResult(ButtonModalResult(kindOfButton));
        button->setGeometry(x, y, s.buttonWidth, s.buttonHeight);
        if (kindOfButton == mbHelp)
            QObject::connect(button, &QAbstractButton::clicked, form.get(), &TMessageForm::HelpButtonClick);
        x += s.buttonWidth + s.buttonSpacing;
        ++created;
    }
    return form;
}

int ExecMessageForm(TMessageForm& form) {
    // Sounds before exec, which returns only once the dialog is closed.
    QApplication::beep();
    return form.exec();
}
