#include "app/commandline.h"

#include "platform/localpath.h"

CommandLine ParseCommandLine(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            if (i + 1 < arguments.size())
                return {CommandLineRequest::Run, arguments.at(i + 1), {}};
            return {};
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return {CommandLineRequest::Help, {}, {}};
        if (argument == QLatin1String("--version"))
            return {CommandLineRequest::Version, {}, {}};
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-')))
            return {CommandLineRequest::UnknownOption, {}, argument};
        return {CommandLineRequest::Run, argument, {}};
    }
    return {};
}

QString UsageText() {
    return QStringLiteral(
        "Usage: kestrune [--] [FILE]\n"
        "       kestrune --help | --version\n"
        "\n"
        "Plays movies on the stage, the desktop region a scan converter shows on a television.\n"
        "FILE is a movie (AVI, QuickTime, MPEG) to play at once, or a KSX playlist to open in\n"
        "the playlist window. Without FILE the About box is shown first. Qt's own options\n"
        "(-reverse, -style NAME, ...) may come before FILE; \"--\" ends the options.\n"
        "\n"
        "  -h, --help  print this text and exit\n"
        "  --version   print the version and exit\n");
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
