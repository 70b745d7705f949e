#pragma once

// The page-properties card: the page's title and address, its connection, and 复制信息.

#include "panels/layer/LayerCard.h"

class QPixmap;

namespace panels {

class PagePropsCard final : public LayerCard
{
public:
    explicit PagePropsCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Pg_"))
    {
    }
    void Build() override;
    QString OpenBy() const override { return QStringLiteral("Pg_Pic"); }
    bool Filter(QObject* watched, QEvent* e) override;

    void Show(const QPixmap& picture, const QString& title, const QString& url);

private:
    void Fade(qint32 opacity);
    // 复制信息: the title and the address go to the clipboard.
    void Copy();
};

} // namespace panels
