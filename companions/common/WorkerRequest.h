#pragma once

#include <QString>
#include <QStringList>

namespace companions {

// The request a worker was started with: its command line after the program's own name. The
// manager passes the whole message as one argument; arguments split by someone starting the
// worker by hand are joined again with one blank. When the text ends with a double quote its
// first and last characters are dropped (a request wrapped in quotes arrives without them).
QString RequestFromArguments(const QStringList& arguments);

} // namespace companions
