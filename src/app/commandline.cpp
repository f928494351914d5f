/*
 * Reads the command line in two passes. WithoutQtOptions removes what Qt's application object
 * would take out of argv, and ParseCommandLine turns what is left into a request, a file and the
 * --new-instance flag. The text functions give what is printed for each request other than Run.
 * CommandLineFiles turns argv into paths built from the raw bytes of each argument.
 */
#include "app/commandline.h"

#include "platform/localpath.h"

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            // A "--" at the end names no file; the argument after it is taken whole, even when it
            // starts with "-".
            if (i + 1 < arguments.size())
                parsed.file = arguments.at(i + 1);
            return parsed;
        }
        // Only options before the file count: in [a.avi, --help] the file returns first and --help
        // is never read.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return {CommandLineRequest::Help, {}, {}};
        if (argument == QLatin1String("--version"))
            return {CommandLineRequest::Version, {}, {}};
        if (argument == QLatin1String("--new-instance")) {
            parsed.newInstance = true;
            continue;
        }
        // A lone "-" is no option and is taken as the file.
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-')))
            return {CommandLineRequest::UnknownOption, {}, argument};
        parsed.file = argument;
        return parsed;
    }
    return parsed;
}

namespace {

// Qt's options that take the next argument as their value, and those that take none.
const char* const QtOptionsWithValue[] = {"platform",
                                          "platformpluginpath",
                                          "platformtheme",
                                          "plugin",
                                          "qwindowgeometry",
                                          "geometry",
                                          "qwindowtitle",
                                          "title",
                                          "qwindowicon",
                                          "icon",
                                          "session",
                                          "stylesheet",
                                          "style",
                                          "display",
                                          "name",
                                          "dialogs",
                                          "visual",
                                          "ncols",
                                          "cmap"};
// qmljsdebugger takes its value only after "=".
const char* const QtFlags[] = {
    "reverse",      "nograb", "dograb", "sync", "widgetcount", "testability", "qwindowalwaysontop",
    "qmljsdebugger"};

// Compares the exact spelling, case included; names is either table of C strings.
bool isOneOf(const QString& name, const auto& names) {
    for (const char* candidate : names)
        if (name == QLatin1String(candidate))
            return true;
    return false;
}

} // namespace

// One or two leading dashes count alike, so --style and -style both reduce to the name style. For
// example, [-style, fusion, --reverse, a.avi] keeps [a.avi], and [-style=fusion, -x] keeps [-x].
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            kept += arguments.mid(i);
            break;
        }
        QString name = argument;
        if (name.startsWith(QLatin1String("--")))
            name.remove(0, 1);
        // A word without a dash, or a bare "-" (size 1), is kept as it is.
        if (name.size() < 2 || !name.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        name.remove(0, 1);
        // Requiring equals > 0 means a name that starts with "=" never matches in this form.
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals > 0 &&
            (isOneOf(name.left(equals), QtOptionsWithValue) || isOneOf(name.left(equals), QtFlags)))
            continue;
        // The value goes with its option; when the option is last, the extra step just ends the
        // loop.
        if (isOneOf(name, QtOptionsWithValue)) {
            ++i; // and its value
            continue;
        }
        // Names Qt does not know, such as help or new-instance, stay for ParseCommandLine.
        if (!isOneOf(name, QtFlags))
            kept << argument;
    }
    return kept;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: kestrune [--] [FILE]\n"
        "       kestrune --new-instance [--] [FILE]\n"
        "       kestrune --help | --version\n"
        "\n"
        "Plays movies on the stage, the desktop region a scan converter shows on a television.\n"
        "FILE is a movie (AVI, QuickTime, MPEG) to play at once, or a KSX playlist to open in\n"
        "the playlist window. Without FILE the About box is shown first. Qt's own options\n"
        "(-reverse, -style NAME, ...) may come before FILE; \"--\" ends the options.\n"
        "\n"
        "One Kestrune runs on an X display: when one already runs there, FILE is handed to it\n"
        "(it plays the movie or opens the playlist) and this start ends; without FILE its main\n"
        "window comes to the front. It answers MPRIS media keys and playerctl as \"kestrune\".\n"
        "\n"
        "  --new-instance  start another Kestrune even when one runs on this display\n"
        "  -h, --help      print this text and exit\n"
        "  --version       print the version and exit\n");
}

QString VersionText() {
    return QStringLiteral("Kestrune %1\n").arg(QStringLiteral(KESTRUNE_VERSION));
}

QString UnknownOptionText(const QString& option) {
    return QStringLiteral("kestrune: unknown option '%1'\nTry 'kestrune --help'.\n").arg(option);
}

QStringList CommandLineFiles(int argc, char** argv) {
    QStringList files;
    // Index 0 is the program's name and is skipped.
    for (int i = 1; i < argc; ++i)
        files << PathFromBytes(argv[i]);
    return files;
}
