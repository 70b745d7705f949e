// Pictures of the app box panel and of the app manager window in both views, for looking at
// them (not part of the suite). Usage: panels_appbox_shots <output folder>

#include "apps/FrmAppManager.h"
#include "apps/mAppBox.h"
#include "imaging/codecs/CodecRegistration.h"
#include "lists/rows/kHisList.h"
#include "panels/layer/tests/StandInHost.h"
#include "platform/AnsiCodec.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Keeps the event loop turning for at least the given milliseconds, since fades and timers advance
// only while events are processed.
void Settle(int ms)
{
    for (int t = 0; t < ms; t += 10) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Writes one app as a folder holding app.ini and a drawn App_Icon.png. The name is appended
// directly to the apps path, which must therefore end in a slash.
void AddApp(
    const QString& apps, const QString& name, const QString& ini, const QColor& colour, const QString& glyph)
{
    const QString folder = apps + name + QLatin1Char('/');
    QDir().mkpath(folder);
    QFile f(folder + "app.ini");
    f.open(QIODevice::WriteOnly);
    f.write(platform::ToAnsi(ini));
    QImage icon(45, 45, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // One pixel stays free on every side (1 + 43 = 44 of 45), leaving room for the smoothed edge.
    p.drawRoundedRect(QRectF(1, 1, 43, 43), 10, 10);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.drawText(icon.rect(), Qt::AlignCenter, glyph);
    // The painter has to let go of the image before it is saved.
    p.end();
    icon.save(folder + "App_Icon.png");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitVeltranaResources();
    imaging::RegisterCodecs();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    // Declared before the host and the manager, so the folder is removed only after both are
    // destroyed.
    QTemporaryDir dir;
    // Set before the host exists, so that the app box reads the sample apps and not an installed
    // set.
    platform::SetAppPath(dir.path());
    const QString apps = dir.path() + "/Apps/";
    AddApp(apps, QStringLiteral("天气"), "type=EXE\r\nversion=2.1\r\ncompany=星澜工作室\r\nautorun=true\r\n",
        QColor(0x3A, 0x8E, 0xE6), QStringLiteral("晴"));
    AddApp(apps, QStringLiteral("翻译"),
        "type=URL\r\nurl=http://127.0.0.1/t?q=[TITLE]\r\nversion=1.0\r\ncompany=示例\r\n",
        QColor(0x2E, 0x9D, 0x62), QStringLiteral("译"));
    AddApp(apps, QStringLiteral("便签"), "type=EXE\r\nversion=0.9\r\ncompany=示例\r\n",
        QColor(0xFF, 0xB0, 0x2E), QStringLiteral("记"));
    AddApp(apps, QStringLiteral("mail"), "type=EXE\r\nversion=3.2\r\ncompany=Mail Team\r\n",
        QColor(0xF0, 0x56, 0x4A), QStringLiteral("M"));
    AddApp(apps, QStringLiteral("截图"), "type=JS\r\nurl=javascript:void(0)\r\n", QColor(0x6A, 0x5A, 0xCD),
        QStringLiteral("截"));

    panels::test::StandInHost host(nullptr);
    host.layer->SetAutoRunAppSource([] { return QStringLiteral("关"); });
    host.show();
    Settle(200);
    host.layer->aShowAppBox(host.ScreenPicture());
    // Long enough for the panel to finish fading in before the picture is taken.
    Settle(900);
    // The counts follow the opening because opening rebuilds the box and drops those given
    // earlier.
    host.layer->SetAppMsgNum("mail", 3);
    host.layer->SetAppMsgNum(QStringLiteral("天气"), 12);
    Settle(200);
    host.grab().save(out + "/appbox-panel.png");

    apps::FrmAppManager manager;
    manager.SetRunningSource([] { return QStringList { QStringLiteral("天气"), QStringLiteral("mail") }; });
    manager.show();
    Settle(300);
    // Ticked by hand, so the picture does not depend on when the window's own timer fires.
    manager.TimerTick();
    Settle(100);
    manager.grab().save(out + "/appmanager-running.png");
    manager.ShowManagerType(1);
    manager.TimerTick();
    // Emits the row's signal in place of a mouse click. App rows start at 1, so this selects the
    // fourth of the five apps.
    emit manager.Row(4)->Click();
    Settle(300);
    manager.grab().save(out + "/appmanager-all.png");
    return 0;
}
