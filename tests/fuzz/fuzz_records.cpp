#include "platform/AnsiCodec.h"
#include "shell/data/AnsiDecoder.h"
#include "shell/data/LastPages.h"
#include "shell/data/RecordFormat.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QString>

// The browsing-data files (favourites, history, the tabs kept for the next start): a file's
// bytes through both record readers and the kept-tabs reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const shell::RecordColumns fromBytes = shell::ParseRecordBytes(bytes);
    const shell::RecordColumns fromText = shell::ParseRecords(shell::DecodeAnsiText(bytes));
    FUZZ_CHECK(fromBytes.titles.size() == fromBytes.urls.size());
    FUZZ_CHECK(fromText.titles.size() == fromText.urls.size());
    // What was read, written back and read again, is what was read: a record never turns into
    // two, nor a title into an address.
    // (A lone CR inside a field is read as it stands and dropped by the writer, which keeps
    // every record on one line.)
    QString lines;
    for (qsizetype i = 0; i < fromText.titles.size(); ++i)
        lines += shell::RecordLine(fromText.titles[i], fromText.urls[i]);
    const shell::RecordColumns again = shell::ParseRecords(lines);
    FUZZ_CHECK(again.titles.size() == fromText.titles.size());
    for (qsizetype i = 0; i < again.titles.size(); ++i) {
        FUZZ_CHECK(again.titles[i] == shell::OneLine(fromText.titles[i]));
        FUZZ_CHECK(again.urls[i] == shell::OneLine(fromText.urls[i]));
    }

    const shell::OpenTabs tabs = shell::LastPages::Decode(bytes);
    FUZZ_CHECK(tabs.titles.size() == tabs.urls.size());
    FUZZ_CHECK(tabs.urls.size() <= shell::LastPages::kMostTabs);
    FUZZ_CHECK(tabs.urls.isEmpty() || (tabs.current >= 0 && tabs.current < tabs.urls.size()));
    shell::OpenTabs written = tabs;
    for (QString& title : written.titles)
        title = shell::OneLine(title);
    for (QString& url : written.urls)
        url = shell::OneLine(url);
    FUZZ_CHECK(shell::LastPages::Decode(platform::ToAnsi(shell::LastPages::Text(tabs))) == written);
    return 0;
}
