#include "installer/ModReg.h"

#include "platform/TextFile.h"

#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace installer {

namespace {

// Files are written as UTF-8 behind this mark, so that any path or name survives; a file
// without it was written as GBK by an earlier version and is read as such.
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

QString ReadStoreFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith(kUtf8Mark))
        return QString::fromUtf8(bytes.mid(kUtf8Mark.size()));
    return platform::FromAnsi(bytes);
}

QString SectionName(const QString& root, const QString& key)
{
    return (root + QLatin1Char('\\') + key).toLower();
}

QString Quote(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// A quoted text starting at `pos`; its end (after the closing quote) goes to `end`. False for
// text that is not a complete quoted string.
bool Unquote(const QString& line, int pos, QString* text, int* end)
{
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    text->clear();
    for (int i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            *end = i + 1;
            return true;
        }
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar n = line[++i];
            *text += n == QLatin1Char('r') ? QChar(QLatin1Char('\r')) : n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n;
        } else {
            *text += c;
        }
    }
    return false;
}

} // namespace

RegistryStore::RegistryStore(QString file)
    : m_file(std::move(file))
{
}

void RegistryStore::Hold()
{
    if (m_holding)
        return;
    m_held = Load();
    m_holding = true;
}

bool RegistryStore::Flush()
{
    if (!m_holding)
        return true;
    m_holding = false;
    const bool saved = Save(m_held);
    m_held.clear();
    return saved;
}

bool RegistryStore::Commit(const Keys& keys)
{
    if (m_holding) {
        m_held = keys;
        return true;
    }
    return Save(keys);
}

RegistryStore::Keys RegistryStore::Load() const
{
    if (m_holding)
        return m_held;
    Keys keys;
    const QString text = ReadStoreFile(m_file);
    QString section;
    // The shown spelling of each key is kept in a hidden entry so that a rewrite keeps it.
    for (const QString& raw : text.split(QStringLiteral("\r\n"))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString shown = line.mid(1, line.size() - 2);
            section = shown.toLower();
            keys[section][QString()] = shown;
            continue;
        }
        if (section.isEmpty() || !line.startsWith(QLatin1Char('"')))
            continue; // a line outside a key or a broken one is skipped
        QString name;
        int end = 0;
        // The empty name holds the key's shown spelling: a value by that name in a damaged file
        // would take its place, and the next write would move every value of the key elsewhere.
        if (!Unquote(line, 0, &name, &end) || name.isEmpty() || end >= line.size() || line[end] != QLatin1Char('='))
            continue;
        const QString rest = line.mid(end + 1);
        if (rest.startsWith(QStringLiteral("dword:"))) {
            bool ok = false;
            const uint value = rest.mid(6).toUInt(&ok, 16);
            if (ok)
                keys[section][name] = QVariant::fromValue<quint32>(value);
        } else {
            QString data;
            int dataEnd = 0;
            if (Unquote(rest, 0, &data, &dataEnd))
                keys[section][name] = data;
        }
    }
    return keys;
}

bool RegistryStore::Save(const Keys& keys) const
{
    QString text;
    for (auto k = keys.cbegin(); k != keys.cend(); ++k) {
        text += QLatin1Char('[') + k.value().value(QString()).toString() + QStringLiteral("]\r\n");
        for (auto v = k.value().cbegin(); v != k.value().cend(); ++v) {
            if (v.key().isEmpty())
                continue;
            text += Quote(v.key()) + QLatin1Char('=');
            if (v.value().typeId() == QMetaType::QString)
                text += Quote(v.value().toString());
            else
                text += QStringLiteral("dword:%1").arg(v.value().toUInt(), 8, 16, QLatin1Char('0'));
            text += QStringLiteral("\r\n");
        }
        text += QStringLiteral("\r\n");
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    return platform::WriteFileAtomic(m_file, kUtf8Mark + text.toUtf8());
}

bool RegistryStore::CreateRegKey(const QString& root, const QString& key)
{
    Keys keys = Load();
    const QString section = SectionName(root, key);
    if (keys.contains(section))
        return true;
    keys[section][QString()] = root + QLatin1Char('\\') + key;
    return Commit(keys);
}

bool RegistryStore::SetKeyValue(const QString& root, const QString& key, const QString& name, const QVariant& data, int type)
{
    if ((type != REG_SZ && type != REG_DWORD) || name.isEmpty())
        return false;
    Keys keys = Load();
    const QString section = SectionName(root, key);
    Values& values = keys[section];
    if (!values.contains(QString()))
        values[QString()] = root + QLatin1Char('\\') + key;
    if (type == REG_SZ)
        values[name] = data.toString();
    else
        values[name] = QVariant::fromValue<quint32>(quint32(data.toLongLong()));
    return Commit(keys);
}

bool RegistryStore::KeyExists(const QString& root, const QString& key) const
{
    return Load().contains(SectionName(root, key));
}

QVariant RegistryStore::Value(const QString& root, const QString& key, const QString& name) const
{
    if (name.isEmpty())
        return {};
    return Load().value(SectionName(root, key)).value(name);
}

} // namespace installer
