#include "panels/layer/FourWayMenu.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void FourWayMenu::Build() {}

void FourWayMenu::Close()
{
    for (int i = 0; i < 3; ++i)
        for (const char* arm : { "Msr_Um", "Msr_Lm", "Msr_Rm", "Msr_Dm" }) {
            const QString name = QStringLiteral("%1(%2)").arg(QLatin1String(arm)).arg(i);
            if (imaging::PngImage* img = Image(name); img && img->Opacity() != 1)
                FadeTo(name, 1);
        }
    for (const char* arm : { "Msr_U", "Msr_D", "Msr_L", "Msr_R" })
        FadeTo(QLatin1String(arm), 1);
    FadeTo(QStringLiteral("Msr_N"), 0);
}

} // namespace panels
