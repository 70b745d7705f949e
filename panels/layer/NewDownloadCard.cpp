#include "panels/layer/NewDownloadCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void NewDownloadCard::Build() { Layer().BuildNewDownload(); }

controls::mButton* NewDownloadCard::DefaultButton() const { return Button(QStringLiteral("Ndw_Start")); }

void NewDownloadCard::Close()
{
    FadeTo(QStringLiteral("Msg_Bj2"), 0);
    FadeTo(QStringLiteral("Ndw_Bj"), 49);
}

} // namespace panels
