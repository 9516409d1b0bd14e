// The updater "update": started by the main program's run.sh in the program
// folder, or with "U" by the updater it replaced.
#include "helpers/UserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/widgets/QtUserInterface.h"
#include "recordmodel/widgets/AccessibleCaptions.h"
#include "recordmodel/widgets/ScreenFit.h"
#include "updater/update/widgets/uUpdateMain.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int terminationPipe[2] = {-1, -1};

void NoteTermination(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(terminationPipe[1], &byte, 1);
}

// A termination request closes the window as "結束" does, so the log is kept.
void CloseOnTermination(QWidget& window) {
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte;
        while (::read(terminationPipe[0], &byte, 1) > 0) {
        }
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = NoteTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallAccessibleCaptions();
    InstallUserInterface(std::make_unique<QtUserInterface>());
    InstallScreenFit();
    ExeDir = ProgramDir();
    TfrmUpdateMain window({ExeDir, argc > 1 ? argv[1] : "", ProgramFile()});
    CloseOnTermination(window);
    window.show();
    return app.exec();
}
