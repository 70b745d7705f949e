#include "companions/common/HandOverFile.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"

#include <QFile>

namespace companions {

QString HandOverFile::Path()
{
    return platform::AppPath() + QStringLiteral("dwnmessage.ini");
}

bool HandOverFile::Write(const QString& message)
{
    return platform::WriteAnsiFile(Path(), message + QStringLiteral("\r\n"));
}

std::optional<QString> HandOverFile::Read()
{
    bool exists = false;
    QString text = platform::ReadAnsiFile(Path(), &exists);
    if (!exists)
        return std::nullopt;
    return text;
}

void HandOverFile::Remove()
{
    QFile::remove(Path());
}

} // namespace companions
