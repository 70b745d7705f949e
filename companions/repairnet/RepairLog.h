#pragma once

#include <QString>

namespace companions::repairnet {

// "Temp/repairnet.log" of the program folder: one dated line for each repair step that could
// not act here, so a support request can tell what the repair really did.
class RepairLog
{
public:
    // `programFolder` ends with '/'.
    explicit RepairLog(const QString& programFolder);

    QString Path() const;
    // Appends one line; a log that cannot be written is skipped without a word.
    void Append(const QString& line) const;

    // A log grown past this many bytes starts anew.
    static constexpr qint64 MaxBytes = 256 * 1024;

private:
    QString m_programFolder;
};

} // namespace companions::repairnet
