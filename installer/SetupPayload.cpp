/*
 * Carries an archive behind a program's own bytes in one executable file. Append writes the
 * program, the archive, the archive's length as eight little-endian bytes and the mark. The
 * constructor reads that trailer from the end and stores where the archive lies, and CopyTo
 * streams it out from there.
 */
#include "installer/SetupPayload.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

namespace installer {

const QByteArray& SetupPayload::Mark()
{
    static const QByteArray mark("VeltranaSetupPak", 16);
    return mark;
}

SetupPayload::SetupPayload(const QString& file)
    : m_file(file.isEmpty() ? QCoreApplication::applicationFilePath() : file)
{
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const qint64 total = f.size();
    if (total < kTrailerSize || !f.seek(total - kTrailerSize))
        return;
    const QByteArray trailer = f.read(kTrailerSize);
    if (trailer.size() != kTrailerSize || trailer.mid(8) != Mark())
        return;
    // A length above the signed 64-bit range turns negative here, so the size test rejects it
    // along with zero.
    const qint64 size = qint64(qFromLittleEndian<quint64>(trailer.constData()));
    if (size <= 0 || size > total - kTrailerSize)
        return; // a trailer that claims more than the file holds is not ours
    // With a 24-byte trailer, a 300-byte archive in a 1000-byte file starts at 676.
    m_offset = total - kTrailerSize - size;
    m_size = size;
}

bool SetupPayload::CopyTo(QIODevice& out) const
{
    if (!Present())
        return false;
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(m_offset))
        return false;
    qint64 left = m_size;
    QByteArray buffer;
    while (left > 0) {
        // Capping the read at `left` keeps the trailer out of the copy. An empty read while bytes
        // are still due is a failure, and `out` may then already hold part of the archive.
        buffer = f.read(qMin<qint64>(left, 1 << 20));
        if (buffer.isEmpty())
            return false;
        if (out.write(buffer) != buffer.size())
            return false;
        left -= buffer.size();
    }
    return true;
}

bool SetupPayload::Append(const QString& program, const QString& archive, const QString& output)
{
    QFile in(program);
    QFile pack(archive);
    QFile out(output);
    if (!in.open(QIODevice::ReadOnly) || !pack.open(QIODevice::ReadOnly)
        || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (QFile* part : {&in, &pack}) {
        while (!part->atEnd()) {
            const QByteArray chunk = part->read(1 << 20);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                return false;
        }
    }
    char length[8];
    qToLittleEndian<quint64>(quint64(pack.size()), length);
    if (out.write(length, 8) != 8 || out.write(Mark()) != Mark().size())
        return false;
    // Closing flushes what is still buffered, so the error is checked only afterwards.
    out.close();
    return out.error() == QFileDevice::NoError
        && out.setPermissions(in.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

} // namespace installer
