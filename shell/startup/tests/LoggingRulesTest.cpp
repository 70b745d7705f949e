#include "shell/startup/LoggingRules.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLoggingCategory>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QStringList g_messages;

void Collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray Chunk(const char* type, const QByteArray& body)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc32(typed), crc.data());
    return out + typed + crc;
}

// A 4 × 2 RGBA picture whose image data go on after the end of their zlib stream, as some
// pictures on the web do: libpng reads it and remarks on the extra bytes.
QByteArray PictureWithExtraData()
{
    QByteArray raw;
    for (int y = 0; y < 2; ++y) {
        raw += '\0';
        for (int x = 0; x < 4; ++x)
            raw += QByteArray("\xff\x00\x00\xff", 4);
    }
    const QByteArray stream = qCompress(raw, 9).mid(4); // qCompress puts the length first
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(4, header.data());
    qToBigEndian<quint32>(2, header.data() + 4);
    header[8] = 8;
    header[9] = 6;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header)
        + Chunk("IDAT", stream + QByteArray(4, '\0')) + Chunk("IEND", QByteArray());
}

TEST(LoggingRules, PicturesWithExtraDataLoadWithoutLibpngRemarks)
{
    const QByteArray picture = PictureWithExtraData();
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    // The picture does make libpng remark when nothing turns that off.
    QLoggingCategory::setFilterRules(QString());
    g_messages.clear();
    const QImage plain = QImage::fromData(picture, "PNG");
    const QStringList unfiltered = g_messages;

    shell::UseQuietLoggingRules();
    g_messages.clear();
    const QImage quiet = QImage::fromData(picture, "PNG");
    const QStringList filtered = g_messages;
    qInstallMessageHandler(previous);

    ASSERT_FALSE(plain.isNull());
    EXPECT_TRUE(unfiltered.join(QLatin1Char('\n')).contains(QStringLiteral("libpng warning")))
        << unfiltered.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(quiet.isNull());
    EXPECT_EQ(quiet, plain);
    EXPECT_TRUE(filtered.isEmpty()) << filtered.join(QLatin1Char('\n')).toStdString();
}

} // namespace
