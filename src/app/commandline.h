#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for, once Qt has taken its own options (-reverse, -style ...) out.
// --help (-h) and --version print and end; the first argument that is no option is the file to
// open (a movie, or a playlist by its contents), and the arguments after it are ignored; "--"
// ends the options, so a file whose name starts with "-" can be given after it. --new-instance
// before the file starts the program even where one already runs on the display. Any other
// argument that starts with "-" is an unknown option.
enum class CommandLineRequest { Run, Help, Version, UnknownOption };

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::Run;
    // The file to open; empty for none.
    QString file;
    // The unknown option, for its message.
    QString option;
    // --new-instance: run beside a Kestrune that already runs on this display.
    bool newInstance = false;
};

CommandLine ParseCommandLine(const QStringList& arguments);
// The arguments after the program's name as paths that keep the bytes they were given
// (platform/localpath.h); argv as Qt leaves it, with Qt's own options taken out.
QStringList CommandLineFiles(int argc, char** argv);
// The arguments with the options Qt's application object takes out of argv (-reverse, -style NAME,
// -platform NAME, ... also written with "--" or as -style=NAME) left out, up to a "--", for reading
// the command line before there is an application object.
QStringList WithoutQtOptions(const QStringList& arguments);
QString UsageText();
QString VersionText();
// The message for an unknown option, ending with a hint to --help.
QString UnknownOptionText(const QString& option);
