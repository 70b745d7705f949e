#include "shell/startup/LoggingRules.h"

#include <QLoggingCategory>
#include <QString>

namespace shell {

void UseQuietLoggingRules()
{
    // libpng's warnings come through the image readers' category at info level; their errors
    // (a picture that cannot be read) stay warnings and are still shown.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "qt.gui.imageio.info=false"));
}

} // namespace shell
