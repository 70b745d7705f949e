#include "resources/Resources.h"

#include <QtGlobal>

void InitVeltranaResources()
{
    Q_INIT_RESOURCE(veltrana_skins);
}

namespace resources {

QString ResourcePath(const QString& type, const QString& name)
{
    // Resource types and names are looked up without regard to case, as the skin code has
    // always named them; every embedded name is upper case.
    const QString upperType = type.toUpper();
    const QString upperName = name.toUpper();
    if (upperType == QLatin1String("ICO") && upperName == QLatin1String("ICO"))
        return QStringLiteral(":/res/ICO/ICO");
    return QStringLiteral(":/res/%1/%2.png").arg(upperType, upperName);
}

} // namespace resources
