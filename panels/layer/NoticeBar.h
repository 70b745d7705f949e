#pragma once

// The notice bar: a translucent bar across the top of the page picture with one line of text
// and two buttons; its OK reports the flag, the link and the extra text with NwdOpenNewPage.

#include "panels/layer/LayerCard.h"

#include <QString>

class QPixmap;

namespace panels {

class NoticeBar final : public LayerCard
{
public:
    explicit NoticeBar(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Nwd_"))
    {
    }
    void Build() override;
    bool TakesEnter() const override { return true; }
    controls::mButton* DefaultButton() const override;
    bool LeavesPageInUse() const override { return true; }
    bool Filter(QObject* watched, QEvent* e) override;

    // `text` with {URL} standing for `url`; `flag` "download" names the buttons 打开 and 关闭.
    void Show(const QPixmap& picture, const QString& url, const QString& text, const QString& flag,
        const QString& temp);

private:
    void Fade(qint32 opacity);
    void Ok();

    QString m_flag;
    QString m_temp;
};

} // namespace panels
