/*
 * Writes each input to the same file, reads a set of values through a RegistryStore, sets one
 * value, then checks that it reads back and that the earlier answers still hold.
 * LLVMFuzzerInitialize has to run first, since it makes the folder that every input's file goes
 * into.
 */
#include "installer/ModReg.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QTemporaryDir* g_folder = nullptr;

struct Probe
{
    QString root, key, name;
};

// The keys and names the file seems to hold, to ask for them before and after a write.
QList<Probe> Probes(const QString& text)
{
    QList<Probe> probes = {{installer::kHkeyCurrentUser, QStringLiteral("Software\\Classes\\http\\shell\\open\\command"), QString()},
        {installer::kHkeyCurrentUser, QStringLiteral("Software\\Veltrana"), QStringLiteral("InstallPath")}};
    // The root ends at the first backslash: [HKEY_X\A\B] gives HKEY_X and A\B.
    static const QRegularExpression section(QStringLiteral("^\\[([A-Z_]+)\\\\([^\\]\\r\\n]*)\\]"), QRegularExpression::MultilineOption);
    // Names holding a backslash or a quote do not match, so a captured name needs no unescaping.
    static const QRegularExpression value(QStringLiteral("^\"([^\"\\\\\\r\\n]*)\"="), QRegularExpression::MultilineOption);
    QStringList names = {QString()};
    for (auto it = value.globalMatch(text); it.hasNext() && names.size() < 4;)
        names << it.next().captured(1);
    int sections = 0;
    // Each name is asked for under each section, even one that lacks it, so absent values are
    // compared too. At most 2 + 4 * 4 = 18 probes result.
    for (auto it = section.globalMatch(text); it.hasNext() && sections < 4; ++sections) {
        const auto match = it.next();
        for (const QString& name : std::as_const(names))
            probes.append({match.captured(1), match.captured(2), name});
    }
    return probes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_folder = new QTemporaryDir;
    return 0;
}

// "User/Registry.dat" as the setup, the uninstaller and the settings page read it: whatever the
// file holds, a write of one value keeps every other value as it was.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = g_folder->filePath(QStringLiteral("Registry.dat"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    // Closing flushes the buffered bytes, which are read back below.
    file.close();

    installer::RegistryStore store(path);
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    const QList<Probe> probes = Probes(QString::fromUtf8(in.readAll()));
    QList<QVariant> before;
    for (const Probe& p : probes) {
        store.KeyExists(p.root, p.key);
        before << store.Value(p.root, p.key, p.name);
    }
    // Backslash, quotes and a line break must all survive the round trip; the size varies the text
    // between inputs.
    const QString written = QStringLiteral("C:\\a \"b\"\r\n") + QString::number(size);
    FUZZ_CHECK(store.SetKeyValue(installer::kHkeyCurrentUser, QStringLiteral("Software\\FuzzWrite"), QStringLiteral("Made"), written, installer::REG_SZ));
    FUZZ_CHECK(store.Value(installer::kHkeyCurrentUser, QStringLiteral("Software\\FuzzWrite"), QStringLiteral("Made")).toString() == written);
    for (qsizetype i = 0; i < probes.size(); ++i) {
        const Probe& p = probes[i];
        // The write may change this key's answers, so it is left out whatever the case of its
        // letters.
        if (p.key.compare(QStringLiteral("Software\\FuzzWrite"), Qt::CaseInsensitive) == 0)
            continue;
        FUZZ_CHECK(store.Value(p.root, p.key, p.name) == before[i]);
    }
    return 0;
}
