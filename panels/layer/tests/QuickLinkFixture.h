#pragma once

// The layer over the stand-in host with browsing-data tables for the pick list, and a log of
// the quick-link events.

#include "controls/textbox/mTextBox.h"
#include "lists/rows/kHisList.h"
#include "panels/layer/FourWayMenu.h"
#include "panels/layer/QuickLinkEditor.h"
#include "panels/layer/TileMenu.h"
#include "panels/layer/tests/LayerFixture.h"
#include "shell/data/BrowsingData.h"

#include <QCursor>
#include <QLineEdit>

namespace panels::test {

class QuickLinkTest : public LayerTest
{
protected:
    void SetUp() override
    {
        // The display's own pointer stays off the host, so that only the test's pointer moves
        // over the menus.
        QCursor::setPos(QPoint(3000, 3000));
        LayerTest::SetUp();
        layer->SetBrowsingData(&data);
        QObject::connect(layer, &nMenu::SetNewQl, host.get(), [this](qint16 i, const QString& u, const QString& t) {
            host->log << QStringLiteral("SetNewQl(%1,%2,%3)").arg(i).arg(u, t);
        });
        QObject::connect(layer, &nMenu::NewQlError, host.get(), [this](const QPixmap& pic) {
            host->log << QStringLiteral("NewQlError(%1)").arg(pic.cacheKey() == layer->Background().cacheKey());
        });
        QObject::connect(layer, &nMenu::QMMMenuClick, host.get(),
            [this](qint16 q, qint16 m, const QPixmap& pic, const QString& u, const QString& t) {
                host->log << QStringLiteral("QMMMenuClick(%1,%2,%3,%4,%5)")
                                 .arg(q)
                                 .arg(m)
                                 .arg(pic.cacheKey() == layer->Background().cacheKey())
                                 .arg(u, t);
            });
        QObject::connect(layer, &nMenu::REQMenuIndex, host.get(),
            [this](const QString& code) { host->log << "REQMenuIndex(" + code + ")"; });
    }

    // Mouse input delivered straight to a control, without moving the display's pointer (which
    // tests running beside this one on the same display share).
    static void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
            held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    static void Click(QWidget* w, QPoint pos)
    {
        Send(w, QEvent::MouseButtonPress, pos);
        Send(w, QEvent::MouseButtonRelease, pos);
    }

    controls::mTextBox* Box(const char* name) { return layer->QlEditor().TextBox(QLatin1String(name)); }
    QStringList Captions()
    {
        QStringList out;
        for (lists::kHisList* row : layer->QlEditor().QleRows())
            out << row->Caption();
        return out;
    }
    QStringList Urls()
    {
        QStringList out;
        for (lists::kHisList* row : layer->QlEditor().QleRows())
            out << row->URL();
        return out;
    }
    imaging::PngImage* Img(const QString& name) { return layer->Image(name); }
    int ListTop() { return layer->Control(QStringLiteral("Qle_LstScl"))->y(); }

    shell::BrowsingData data;
};

} // namespace panels::test
