#pragma once

// A temporary program folder with an Apps/ folder that tests fill with app folders.

#include "platform/AnsiCodec.h"
#include "platform/AppPath.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace apps::test {

class AppFolders
{
public:
    AppFolders() { platform::SetAppPath(m_dir.path()); }
    ~AppFolders() { platform::SetAppPath(QString()); }

    QString Root() const { return m_dir.path() + QLatin1Char('/'); }
    QString Apps() const { return Root() + QStringLiteral("Apps/"); }

    // Apps/<name>/ with app.ini holding exactly `ini` (bytes as given; nullptr: no app.ini).
    QString Add(const QString& name, const char* ini = nullptr, bool icon = false)
    {
        const QString folder = Apps() + name + QLatin1Char('/');
        QDir().mkpath(folder);
        if (ini)
            Write(folder + QStringLiteral("app.ini"), QByteArray(ini));
        if (icon) {
            QImage img(45, 45, QImage::Format_ARGB32);
            img.fill(QColor(0x3A, 0x8E, 0xE6));
            img.save(folder + QStringLiteral("App_Icon.png"));
        }
        return folder;
    }
    // An app of the given type, its descriptor in CR LF lines.
    QString AddTyped(const QString& name, const QString& type, const QString& extra = QString())
    {
        const QByteArray ini
            = platform::ToAnsi(QStringLiteral("type=") + type + QStringLiteral("\r\n") + extra);
        const QString folder = Add(name, nullptr, true);
        Write(folder + QStringLiteral("app.ini"), ini);
        return folder;
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace apps::test
