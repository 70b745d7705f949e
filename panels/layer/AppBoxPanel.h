#pragma once

// The app box panel: the app box (apps::mAppBox) on a panel at the right edge of the browser
// area. The box is rebuilt at every opening; a chosen tile reaches the host only once the panel
// has faded out.

#include "panels/layer/LayerCard.h"

#include <QString>
#include <functional>

class QPixmap;

namespace apps {
class mAppBox;
}

namespace panels {

class AppBoxPanel final : public LayerCard
{
public:
    explicit AppBoxPanel(nMenu& layer)
        : LayerCard(layer, QStringLiteral("App_"))
    {
    }
    void Build() override;

    void Show(const QPixmap& picture);
    // The box reads its tiles again.
    void LoadAppData();
    // The total of the tiles' message counts, held to what a qint16 holds.
    qint16 ReAppAllMsgNum() const;
    void SetAppMsgNum(const QString& appName, int number);

    apps::mAppBox* AppBox() const { return m_appBox; }
    QString ChosenAppName() const { return m_chosenAppName; }
    // Where the app box reads the "AutoRunApp" setting ("开" is on).
    void SetAutoRunAppSource(std::function<QString()> source);

private:
    void Fade(qint32 opacity);

    apps::mAppBox* m_appBox = nullptr;
    std::function<QString()> m_autoRunSource; // given to the box when it is built
    QString m_chosenAppName;
    bool m_chosenAddTile = false;
};

} // namespace panels
