#include "app/startup.h"

#include "app/aboutbox.h"
#include "app/application.h"
#include "app/commandline.h"
#include "app/infowin.h"
#include "app/mainwin.h"
#include "app/openinfo.h"
#include "app/optionwin.h"
#include "app/programicon.h"
#include "app/qttexts.h"
#include "audio/analyzewin.h"
#include "audio/meterwindow.h"
#include "core/formfont.h"
#include "core/hooks.h"
#include "core/keeponscreen.h"
#include "platform/displayreach.h"
#include "platform/qtstate.h"
#include "platform/quitsignals.h"
#include "playback/blackwin.h"
#include "playlist/blankset.h"
#include "playlist/movielist.h"
#include "playlist/movsetup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>
#include <exception>

void PrepareEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

namespace {

template <typename Window>
Window* create(std::vector<std::unique_ptr<QWidget>>& windows, Window*& instance) {
    auto window = std::make_unique<Window>();
    instance = window.get();
    windows.push_back(std::move(window));
    return instance;
}

} // namespace

KestruneWindows::KestruneWindows(const QStringList& arguments)
    : dialogsOnScreen_(std::make_unique<DialogsOnScreen>()) {
    qApp->installEventFilter(dialogsOnScreen_.get());
    // A new set of windows: whatever ended before, the program is not ending now.
    ApplicationEnding = false;
    auto main = std::make_unique<TMainWin>(arguments);
    MainWin = main.get();
    windows_.push_back(std::move(main));
    create(windows_, BlackWin);
    create(windows_, OptionWin);
    create(windows_, AboutBox);
    create(windows_, info);
    create(windows_, MovieList);
    create(windows_, BlankSet);
    create(windows_, MovSetup);
    create(windows_, MeterWindow);
    create(windows_, AnalyzeWin);
    create(windows_, OpenInfo);
    ShowOpeningNotice = [] {
        OpenInfo->show();
        OpenInfo->raise();
        // One pass of event handling does not draw a newly shown window on X11: let the window
        // system map it, then paint it at once.
        QGuiApplication::sync();
        OpenInfo->repaint();
    };
    HideOpeningNotice = [] {
        OpenInfo->hide();
    };
}

KestruneWindows::~KestruneWindows() {
    ShowOpeningNotice = nullptr;
    HideOpeningNotice = nullptr;
    while (!windows_.empty())
        windows_.pop_back();
    MainWin = nullptr;
    BlackWin = nullptr;
    OptionWin = nullptr;
    AboutBox = nullptr;
    info = nullptr;
    MovieList = nullptr;
    BlankSet = nullptr;
    MovSetup = nullptr;
    MeterWindow = nullptr;
    AnalyzeWin = nullptr;
    OpenInfo = nullptr;
}

namespace {

// Prints what --help and --version ask for; false for a command line that runs the program.
bool answeredOnTheTerminal(const CommandLine& commandLine) {
    switch (commandLine.request) {
    case CommandLineRequest::Help:
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return true;
    case CommandLineRequest::Version:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return true;
    case CommandLineRequest::Run:
    case CommandLineRequest::UnknownOption:
        return false;
    }
    return false;
}

} // namespace

int RunKestrune(int argc, char** argv) {
    // --help and --version answer without a display; an option unknown here may still be Qt's.
    if (answeredOnTheTerminal(ParseCommandLine(CommandLineFiles(argc, argv))))
        return 0;
    if (!DisplayReachable()) {
        std::fputs(NoDisplayText().toLocal8Bit().constData(), stderr);
        return 1;
    }
    PrepareEnvironment();
    // Qt takes its own options (-reverse, -style NAME, ...) out of argv here.
    KestruneApplication app(argc, argv);
    const CommandLine commandLine = ParseCommandLine(CommandLineFiles(argc, argv));
    if (answeredOnTheTerminal(commandLine))
        return 0;
    if (commandLine.request == CommandLineRequest::UnknownOption) {
        std::fputs(UnknownOptionText(commandLine.option).toLocal8Bit().constData(), stderr);
        return 2;
    }
    QApplication::setWindowIcon(ProgramIconImage());
    RegisterFormFontSubstitutes();
    InstallQtJapaneseTexts(app);
    KeepQtStateOutOfTheSettingsFolder();
    return RunWindows(commandLine.file.isEmpty() ? QStringList{} : QStringList{commandLine.file});
}

int RunWindows(const QStringList& arguments) {
    try {
        KestruneWindows windows(arguments);
        // Logout, a service stop or Ctrl+C end the program as closing the main window does.
        QuitSignals quitSignals([] {
            if (MainWin)
                MainWin->close();
        });
        MainWin->show();
        // A quit that came during the start's own About box came before the main loop: it ends
        // the loop as soon as it runs.
        if (ApplicationEnding)
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        QCoreApplication::exec();
    } catch (const std::exception& e) {
        ShowFailureText(e.what());
    }
    return 0;
}
