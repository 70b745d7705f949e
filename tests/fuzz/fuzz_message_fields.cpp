#include "platform/dde/MessageFields.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QString>
#include <QStringList>

// A message from another program: the fields every receiver reads, and a key the input names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QStringList keys = {QStringLiteral("NAME="), QStringLiteral("PATH="), QStringLiteral("URL="),
        QStringLiteral("ID="), QStringLiteral("MSG="), QStringLiteral("TITLE=")};
    keys << message.left(data[0] % 8);
    const int scheme = platform::dde::SchemeLength(message);
    FUZZ_CHECK(scheme >= 0 && scheme <= message.size());
    for (const QString& key : std::as_const(keys)) {
        const QString value = platform::dde::MessageField(message, key);
        // A value ends at the next terminator: no field can carry one, or another.
        FUZZ_CHECK(!value.contains(platform::dde::FieldTerminator));
        FUZZ_CHECK(value.size() <= message.size());
    }
    return 0;
}
