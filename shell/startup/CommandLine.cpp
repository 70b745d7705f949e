/*
 * Turns the start arguments into one text and that text into a start command.
 */
#include "shell/startup/CommandLine.h"

#include "shell/messages/MessageDispatcher.h"

namespace shell {

QString JoinArguments(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' '));
}

StartCommand ParseCommandLine(const QString& commandLine)
{
    StartCommand command;
    // Tested before the quotes are dropped: a text of just two quotes becomes an Address with an
    // empty address, not Empty.
    if (commandLine.isEmpty())
        return command;
    const QString text = MessageDispatcher::DropQuotePair(commandLine);
    if (text == QLatin1String("noload")) {
        command.kind = StartCommand::Kind::NoLoad;
    } else {
        command.kind = StartCommand::Kind::Address;
        command.address = text;
    }
    return command;
}

} // namespace shell
