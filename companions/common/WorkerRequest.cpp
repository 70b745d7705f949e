/*
 * Joins a worker's arguments after the program name into one request text.
 */
#include "companions/common/WorkerRequest.h"

namespace companions {

QString RequestFromArguments(const QStringList& arguments)
{
    QString text = arguments.mid(1).join(QLatin1Char(' '));
    // "abc" with its quotes has five characters; mid(1, 3) leaves abc.
    if (text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace companions
