#include "companions/common/DownloadNames.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace {

bool TurnsDirection(uint c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// What every name a download may be saved under keeps, wherever it came from: one file of the
// folder it is saved in, nothing that moves the terminal or turns the text, at most what the
// file system takes.
void CheckCharacters(const QString& name)
{
    for (const uint c : name.toUcs4()) {
        FUZZ_CHECK(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0));
        FUZZ_CHECK(!TurnsDirection(c));
    }
}

void CheckFileName(const QString& name)
{
    CheckCharacters(name);
    FUZZ_CHECK(!name.contains(QLatin1Char('/')));
    FUZZ_CHECK(name != QLatin1String(".") && name != QLatin1String(".."));
    FUZZ_CHECK(name.toUtf8().size() <= 255);
    // Nothing at its end hides the real extension.
    FUZZ_CHECK(!name.endsWith(QLatin1Char('.')) && !(name.size() > 0 && name.back().isSpace()));
}

void CheckServerName(const QString& name)
{
    CheckFileName(name);
    // A server or an address never makes a hidden file.
    FUZZ_CHECK(!name.startsWith(QLatin1Char('.')));
}

} // namespace

// A header value and an address from a server, as the download worker and the new-download
// dialog read them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    CheckServerName(companions::DownloadNameFromDisposition(bytes));
    CheckServerName(companions::DownloadNameFromAddress(text));
    const QString fallback = companions::FallbackDownloadName(text);
    CheckServerName(fallback);
    FUZZ_CHECK(!fallback.isEmpty());
    const QString safe = companions::SafeFileName(text);
    CheckFileName(safe);
    FUZZ_CHECK(companions::SafeFileName(safe) == safe);
    CheckCharacters(companions::WithoutControlCharacters(text));
    return 0;
}
