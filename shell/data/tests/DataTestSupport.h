#pragma once

#include "platform/AppPath.h"
#include "platform/Trace.h"
#include "shell/data/BrowsingData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace datatest {

// A private program folder, a trace box and a browsing-data store on a clock the test sets.
class DataFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::SetAppPath(dir.path());
        // Earlier than any real clock, so files written during a test are never "older than today".
        now = QDateTime(QDate(2020, 6, 15), QTime(12, 0));
        data = std::make_unique<shell::BrowsingData>(&trace);
        data->SetClock([this] { return now; });
    }
    void TearDown() override
    {
        data.reset();
        platform::SetAppPath(QString());
    }

    QString Path(const QString& relative) const { return dir.filePath(relative); }

    QByteArray ReadBytes(const QString& relative) const
    {
        QFile f(Path(relative));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }

    // Writes a file; `written` (when valid) becomes its modification date, noon local time.
    void WriteBytes(const QString& relative, const QByteArray& bytes, QDate written = QDate()) const
    {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.flush(); // a later flush would move the modification time again
        if (written.isValid()) {
            ASSERT_TRUE(f.setFileTime(QDateTime(written, QTime(12, 0)), QFileDevice::FileModificationTime));
        }
    }

    QTemporaryDir dir;
    platform::Trace trace;
    QDateTime now;
    std::unique_ptr<shell::BrowsingData> data;
};

} // namespace datatest
