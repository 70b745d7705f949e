#pragma once

// A stand-in for the page form: it draws a page, hands the layer its screen picture, sizes and
// shows the layer when asked and writes every event of the layer into a log.

#include "imaging/codecs/CodecRegistration.h"
#include "imaging/control/PngImageClock.h"
#include "imaging/control/tests/SteppedClock.h"
#include "panels/layer/nMenu.h"

#include <QPainter>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace panels::test {

class StandInHost : public QWidget
{
public:
    explicit StandInHost(imaging::PngImageClock* clock, QSize size = QSize(1000, 700),
        nMenu::Build build = nMenu::Build::Now)
    {
        resize(size);
        layer = new nMenu(this, clock, build);
        auto* l = layer;
        connect(l, &nMenu::ChangeSize, this, [this] {
            log << "ChangeSize";
            layer->setGeometry(0, 0, width(), height());
        });
        connect(l, &nMenu::ChangeVisible, this, [this](bool v) {
            log << QStringLiteral("ChangeVisible(%1)").arg(v);
            layer->setVisible(v);
            if (v)
                layer->raise();
        });
        connect(l, &nMenu::MsgBoxChoose, this,
            [this](bool v, const QString& f) { log << QStringLiteral("MsgBoxChoose(%1,%2)").arg(v).arg(f); });
        connect(
            l, &nMenu::NwdOpenNewPage, this, [this](const QString& f, const QString& u, const QString& t) {
                log << QStringLiteral("NwdOpenNewPage(%1,%2,%3)").arg(f, u, t);
            });
        connect(l, &nMenu::YSMCancel, this, [this] { log << "YSMCancel"; });
        connect(l, &nMenu::zChangeUrl, this, [this](const QString& u) { log << "zChangeUrl(" + u + ")"; });
    }

    // The page form's client area as a still picture.
    QPixmap ScreenPicture() const
    {
        QPixmap pic(size());
        pic.fill(QColor(244, 246, 250));
        QPainter p(&pic);
        p.fillRect(0, 0, width(), 56, QColor(52, 120, 200));
        p.setPen(Qt::white);
        p.drawText(QRect(16, 0, 400, 56), Qt::AlignVCenter, QStringLiteral("星澜 · 示例页面"));
        p.setPen(QColor(90, 90, 90));
        for (int y = 100; y < height() - 40; y += 28)
            p.fillRect(60, y, width() - 120 - (y % 3) * 90, 10, QColor(214, 220, 230));
        return pic;
    }

    QStringList Take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }

    nMenu* layer = nullptr;
    QStringList log;
};

} // namespace panels::test
