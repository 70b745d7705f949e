#include "platform/TextFile.h"
#include "shell/data/AnsiDecoder.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The key files a theme or a customisation brings ("style.ini", "Customize\CM.ini",
// "About.ini", an app's "app.ini"): GBK text read for keys and tagged values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = shell::DecodeAnsiText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    static const QStringList keys = {QStringLiteral("BrowserName="), QStringLiteral("UpdateUrl="),
        QStringLiteral("TitleName="), QStringLiteral("About="), QStringLiteral("Logo="),
        QStringLiteral("WelPageBackColor="), QStringLiteral("BackPicAlign="), QStringLiteral("<Theme>=")};
    for (const QString& key : keys) {
        const auto value = platform::FindKeyValue(text, key);
        FUZZ_CHECK(platform::KeyValue(text, key) == value.value_or(QString()));
        // A value is one line.
        if (value)
            FUZZ_CHECK(!value->contains(QStringLiteral("\r\n")) && value->size() <= text.size());
    }
    const auto tagged = platform::TaggedValue(text, QStringLiteral("<x>"), QStringLiteral("</x>"));
    if (tagged)
        FUZZ_CHECK(tagged->size() <= text.size());
    return 0;
}
