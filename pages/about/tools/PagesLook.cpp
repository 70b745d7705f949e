// Renders the settings page (each tab) and the about box to PNG files for a look at them:
//   PagesLook <output folder>
// The about box is shown with a found update; the default-browser row with its real state.

#include "pages/about/FrmAbout.h"
#include "pages/option/FrmOption.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitVeltranaResources();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    shell::Settings settings;
    settings.LoadSettings();
    pages::FrmOption option(settings, {});
    option.resize(1280, 800);
    option.show();
    option.optRefreshMe();
    Settle(400);
    for (int tab = 0; tab < pages::FrmOption::kTabCount; ++tab) {
        option.CmdOnClick(tab);
        Settle(600);
        option.grab().save(out + QStringLiteral("/option-tab%1.png").arg(tab));
    }

    // A version page with a newer version, served here.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            const QByteArray body = "[Ver]4.0.2.0[End][Url]http://127.0.0.1/new[End]";
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nConnection: close\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    });
    pages::FrmAbout about({}, QStringLiteral("4.0.1.3"),
        QUrl(QStringLiteral("http://127.0.0.1:%1/Veltrana4Update.html").arg(server.serverPort())));
    about.show();
    Settle(1500);
    about.grab().save(out + QStringLiteral("/about.png"));
    {
        // The box as it stands over the settings page in a 1280 x 800 window.
        QImage scene = option.grab().toImage();
        QPainter p(&scene);
        const QPoint at((scene.width() - about.width()) / 2, (scene.height() - about.height()) / 2);
        p.fillRect(QRect(at + QPoint(4, 6), about.size()), QColor(0, 0, 0, 40));
        p.drawPixmap(at, about.grab());
        p.end();
        scene.save(out + QStringLiteral("/about-over-settings.png"));
    }
    about.DragPress(300);
    about.DragMove(-100);
    about.DragRelease();
    Settle(800);
    about.grab().save(out + QStringLiteral("/about-scrolled.png"));
    return 0;
}
