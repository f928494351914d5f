#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for: --help and --version print and end; any other first argument is
// the file to open (a movie, or a playlist by its contents).
enum class CommandLineRequest { Run, Help, Version };

CommandLineRequest ParseCommandLine(const QStringList& arguments);
// The arguments after the program's name as paths that keep the bytes they were given
// (platform/localpath.h); argv as Qt leaves it, with Qt's own options taken out.
QStringList CommandLineFiles(int argc, char** argv);
QString UsageText();
QString VersionText();
