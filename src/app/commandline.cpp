#include "app/commandline.h"

#include "platform/localpath.h"

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            if (i + 1 < arguments.size())
                parsed.file = arguments.at(i + 1);
            return parsed;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return {CommandLineRequest::Help, {}, {}};
        if (argument == QLatin1String("--version"))
            return {CommandLineRequest::Version, {}, {}};
        if (argument == QLatin1String("--new-instance")) {
            parsed.newInstance = true;
            continue;
        }
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-')))
            return {CommandLineRequest::UnknownOption, {}, argument};
        parsed.file = argument;
        return parsed;
    }
    return parsed;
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
    for (int i = 1; i < argc; ++i)
        files << PathFromBytes(argv[i]);
    return files;
}
