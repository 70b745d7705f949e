#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// What the browser's command line asks for at start-up.
struct StartCommand
{
    enum class Kind {
        Empty,  // no command line: load the settings
        NoLoad, // exactly "noload": the defaults, and the settings files are left alone
        Address // anything else, the whole text being one address (possibly empty)
    };
    Kind kind = Kind::Empty;
    QString address;
};

// The command line as one text: the arguments joined by one blank, as they were given.
QString JoinArguments(const QStringList& arguments);

// The start-up rule: an empty text is Empty; otherwise a text ending in a double quote loses its
// first and its last character, and then "noload" (exact case) is NoLoad and anything else,
// even "" after the quote rule, is an Address.
StartCommand ParseCommandLine(const QString& commandLine);

} // namespace shell
