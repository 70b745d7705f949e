#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

namespace installer {

// The registry replaced by one text file: sections named "<ROOT>\<key>" holding
// "name"=value lines, a value being a quoted text (REG_SZ) or dword:XXXXXXXX (REG_DWORD).
// Every write reads the file, changes it and writes it back whole (temporary name, then
// rename), so a failed write leaves the old file as it was. The file is UTF-8 behind a byte
// order mark, so that every character of a folder or name is kept; a file without the mark
// is GBK, as earlier versions wrote it, and is read as such (and rewritten as UTF-8).

enum RegType { REG_SZ = 1, REG_DWORD = 4 };

inline const QString kHkeyCurrentUser = QStringLiteral("HKEY_CURRENT_USER");
inline const QString kHkeyLocalMachine = QStringLiteral("HKEY_LOCAL_MACHINE");

class RegistryStore
{
public:
    // The store kept in `file` (created on the first write, with its folder).
    explicit RegistryStore(QString file);

    const QString& File() const { return m_file; }

    // Creates the key, or leaves an existing one as it is. False when the file cannot be written.
    bool CreateRegKey(const QString& root, const QString& key);
    // Writes one value into the key (created when missing). Types other than REG_SZ and
    // REG_DWORD, and the empty name (the key's own), write nothing and give false, as does a
    // failed write.
    bool SetKeyValue(const QString& root, const QString& key, const QString& name, const QVariant& data, int type);

    // Holds the writes that follow in memory until Flush writes them in one go (the setup
    // program writes a whole key at once). False when that write fails.
    void Hold();
    bool Flush();

    // Reading back: whether the key exists, and one value (an invalid QVariant when missing;
    // a QString for REG_SZ, a quint32 for REG_DWORD).
    bool KeyExists(const QString& root, const QString& key) const;
    QVariant Value(const QString& root, const QString& key, const QString& name) const;

private:
    using Values = QMap<QString, QVariant>;
    using Keys = QMap<QString, Values>; // by "<ROOT>\<key>", keys compared without case

    Keys Load() const;
    bool Save(const Keys& keys) const;

    bool Commit(const Keys& keys);

    QString m_file;
    bool m_holding = false;
    Keys m_held;
};

} // namespace installer
