#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace installer {

// The program archive the setup program carries: appended to the end of its own executable,
// followed by a trailer of the archive's length (8 bytes, little-endian) and a 16-byte mark.
// An executable without the trailer carries no archive.
class SetupPayload
{
public:
    static const QByteArray& Mark();
    static constexpr int kTrailerSize = 8 + 16;

    // Looks for the archive at the end of `file` (the running executable when empty).
    explicit SetupPayload(const QString& file = QString());

    bool Present() const { return m_size > 0; }
    qint64 Size() const { return m_size; }
    const QString& File() const { return m_file; }

    // Copies the archive's bytes into `out`; false on a read or write failure (or no archive).
    bool CopyTo(QIODevice& out) const;

    // Writes `program` followed by `archive` and the trailer to `output` (the build's packer).
    static bool Append(const QString& program, const QString& archive, const QString& output);

private:
    QString m_file;
    qint64 m_offset = 0;
    qint64 m_size = 0;
};

} // namespace installer
