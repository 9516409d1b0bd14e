#pragma once
// The driver of the end-to-end flows. It plays a flow as a user would: it
// waits for each window, saves a picture of it, and answers with keys and
// clicks on the controls found by their object names (the form-test support
// functions). Each step reached is written to the result file; a step that
// does not come in time ends the program with the windows it saw.
//
// Two hosts run the same flows: the built program, into which the tests load
// the driver module with LD_PRELOAD (module/E2EModule.cpp; the program carries
// no switch for it), and a test program that runs the program's entry in its
// own process, where the system's message boxes and file choosers are
// answered by the flow through AnswerMessage and AnswerFile.
//
// The environment names what the flow works on (ZVR_E2E_*, see the flows).
#include "helpers/UserInterface.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTimer;

// One step: the window it waits for, and what the user does there. A step
// with `until` acts whenever its window shows, until that holds (at most
// MaxRepeats times).
struct TE2EStep {
    std::string what;
    std::function<QWidget*()> find;
    std::function<void(QWidget&)> act;
    std::function<bool()> until;
    // A step whose window may not come: passed by when the next step's comes.
    bool optional = false;
    // A message box that holds `message`, answered with the button `press`
    // (its object name or caption).
    QString message;
    QString press;
    // A file chooser, answered with this path (none: cancelled).
    std::function<std::optional<std::string>()> fileAnswer;
    // Every message box that comes while the step waits takes its answer of consent.
    bool consents = false;
    static constexpr int MaxRepeats = 60;
};

class TE2EDriver : public QObject {
public:
    TE2EDriver(std::string resultFile, std::string pictureUnit, std::vector<TE2EStep> steps,
               std::chrono::milliseconds stepTime);

    // A line of the result file.
    void Note(const std::string& line);
    // A failed check: noted; the flow goes on.
    void CheckFailed(const std::string& text);
    // Ends the program at once, after noting why and what showed and
    // telling the failure hook.
    [[noreturn]] void Fail(const std::string& why);
    // Where a host hears of a failed flow before the process ends.
    std::function<void(const std::string& why)> failureHook;

    // The answer the flow gives to a message box or a file chooser of the
    // user-interface seam; a box the flow does not expect fails it.
    int AnswerMessage(const MessageRequest& request);
    std::optional<std::string> AnswerFile(const FileRequest& request);
    // Saves a picture of the window under the flow's folder.
    void Picture(QWidget& window, const std::string& state);
    // The same of the whole screen the window is on, window frames and all.
    void PictureOfTheScreen(QWidget& window, const std::string& state);

private:
    void Poll();
    // The step that waits, after passing an optional one whose successor `fits`.
    const TE2EStep* Waiting(const std::function<bool(const TE2EStep&)>& fits);
    void Passed(const std::string& what);
    // Notes the end of the flow once its last step is taken.
    void NoteIfDone();

    std::string resultFile_;
    std::string pictureUnit_;
    std::vector<TE2EStep> steps_;
    size_t next_ = 0;
    int repeats_ = 0;
    std::chrono::milliseconds stepTime_;
    // ZVR_E2E_SCREEN_FIT: a step waits until every window lies inside the
    // screen (E2E_SCREEN_FIT=framed: framed by the window manager too).
    enum class TScreenFitCheck { None, Inside, Framed } screenFit_ = TScreenFitCheck::None;
    std::chrono::steady_clock::time_point waitingSince_;
    bool doneNoted_ = false;
    bool acting_ = false; // an act is on its way
    int actsRunning_ = 0; // acts that have begun and not returned
    int pictures_ = 0;
    QTimer* timer_;
};

// --- What the steps wait for ---

// The message boxes of the program: its painted dialog, the system box and the ask form.
bool IsMessageBox(const QWidget& w);
// A message box or file chooser a step has answered: it is closing and no
// later step takes it for its own.
bool AlreadyAnswered(const QWidget& dialog);

// The texts a window shows: its title, its labels, a message box's text.
QString WindowText(QWidget& window);
// A description of every visible window, for the result file.
std::string DescribeWindows();

// The modal dialog in front with that object name (any with an empty name)
// and, when given, a visible control of that name in it.
std::function<QWidget*()> ModalNamed(const QString& name, const QString& visibleControl = {});
// The modal dialog in front whose texts hold `part`.
std::function<QWidget*()> ModalWith(const QString& part);
// The modal file chooser in front, once it is the active window (the
// keyboard's typing goes to it), and not one a step answered already.
std::function<QWidget*()> FileChooser();
// The visible window of that name with no modal dialog in front.
std::function<QWidget*()> WindowNamed(const QString& name);
// The times the program's event loop went idle: it had run every event,
// zero-delay timer and deferred deletion there was, and waited for more.
int IdleTurns();
// The window `find` gives, once it and what `state` reads of it stayed the
// same through two idle turns of the event loop: whatever the window's
// change set going has run out. Busy or slow, the program is waited for.
std::function<QWidget*()> Settled(std::function<QWidget*()> find,
                                  std::function<std::string(QWidget&)> state = {});
// Every window shown lies inside the free part of its screen, frame and
// all; with a window manager (`framed`), once it has framed each.
bool WindowsInsideTheScreen(bool framed);

// --- What the user does ---

// The visible descendant of `window` with that name; fails the flow without one.
QWidget* Control(QWidget& window, const QString& name);
// A click on the visible control whose object name or caption is `nameOrText`.
void ClickOn(QWidget& window, const QString& nameOrText);
// A click made at once on the spot of the click before, in another window (a
// box closed there and this window opened): Qt pairs the two presses into a
// double click, so the control gets the double click and no press.
void ClickWhereTheLastClickWas(QWidget& window, const QString& nameOrText);
// Types into the edit of that name, after emptying it.
void TypeOver(QWidget& window, const QString& name, const QString& text);

TE2EDriver& Driver();
// Makes the driver of the flow; its steps start with the next event loop.
// Its pictures go under e2e/<flow>/<host>/. Fails when there is no such flow.
TE2EDriver& StartDriver(const std::string& flow, const std::string& host, const std::string& resultFile,
                        std::chrono::seconds stepTime);
void StopDriver();
// The flow of that name; empty when there is none.
std::vector<TE2EStep> E2EFlow(const std::string& name);
