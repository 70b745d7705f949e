#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace shell {

// The tabs of a window as they stand: their addresses in tab order (an empty address is an
// empty tab), their captions beside them, and the position of the tab on view.
struct OpenTabs
{
    QStringList titles;
    QStringList urls;
    int current = 0;

    bool operator==(const OpenTabs& other) const
    {
        return current == other.current && urls == other.urls && titles == other.titles;
    }
    bool operator!=(const OpenTabs& other) const { return !(*this == other); }
};

// The pages left open at the end of the last session, kept in "User\Vt4LastPages.dat" so that the
// start choice "打开未关闭的网页" can open them again. The file is rewritten shortly after every
// change (a burst of changes writes once), always whole and atomically, so that a crash leaves
// the last state behind; a session's end writes at once.
//
// File: GBK text, lines ending in CR LF. The first line "<current>N</current>" names the tab on
// view (from 0); then one record line per tab, "<name>CAPTION</name><url>ADDRESS</url>".
class LastPages : public QObject
{
    Q_OBJECT
public:
    // How long after a change the state is written, at most.
    static constexpr int kSaveDelayMs = 500;
    // The most tabs a file gives back; the rest of a longer file is left out.
    static constexpr int kMostTabs = 500;
    // A file larger than this is not read at all.
    static constexpr qint64 kMostBytes = 8 * 1024 * 1024;

    explicit LastPages(QObject* parent = nullptr);
    ~LastPages() override; // writes a change still waiting

    static QString File();

    // The tabs the file holds, fit to open: addresses that are not web or local-file addresses
    // are left out, the tab on view is one of the rest. Nothing for a missing, unreadable or
    // broken file.
    static OpenTabs Read(const QString& path = File());
    // The file's text (before its GBK coding) and the tabs of a file's bytes.
    static QString Text(const OpenTabs& tabs);
    static OpenTabs Decode(const QByteArray& gbk);
    // Whether a kept address may be opened again: nothing (an empty tab), or an http, https,
    // ftp or file address.
    static bool Reopenable(const QString& url);

    // Where the state comes from; asked when a save is due. Nothing is written until it is set.
    void SetSource(std::function<OpenTabs()> source);
    bool HasSource() const { return static_cast<bool>(m_source); }
    // Something changed: the state is written within kSaveDelayMs.
    void Changed();
    // Writes the state now when it differs from what was written last. False when a write failed.
    bool Flush();

private:
    std::function<OpenTabs()> m_source;
    QTimer m_timer;
    OpenTabs m_written;
    bool m_hasWritten = false;
};

} // namespace shell
