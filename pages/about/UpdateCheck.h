#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace pages {

// What the maker's version page says: the newest version between "[Ver]" and "[End]" and the
// address of its page between "[Url]" and "[End]" (case-sensitive, any order).
struct VersionPage
{
    bool valid = false; // a version marker with a dotted version inside
    QString version;
    QString url;        // empty when missing or not an http(s) address
};
VersionPage ParseVersionPage(const QString& html);

// Compares dotted versions part by part as numbers (missing parts count as 0): <0, 0 or >0.
// Only meaningful for versions that IsDottedVersion accepts.
int CompareVersions(const QString& a, const QString& b);
bool IsDottedVersion(const QString& text);

// The captions of the update result.
inline const QString kUpdateUnknownText = QStringLiteral("发现新的版本");
inline const QString kUpToDateText = QStringLiteral("目前已是最新版本");
inline const QString kUpdateFoundPrefix = QStringLiteral("发现最新版本：");
inline const QString kUpdateErrorText = QStringLiteral("网络出现错误，无法检测新的版本");

// The address of the version page, from the outside-address table.
QUrl VersionPageAddress();

// Fetches the version page once per Start, bypassing every cache, and reports the page's text
// or a failure (network error, HTTP error status, time-out).
class UpdateFetcher : public QObject
{
    Q_OBJECT
public:
    explicit UpdateFetcher(QObject* parent = nullptr);
    ~UpdateFetcher() override;

    // Starts a fetch unless one is under way.
    void Start(const QUrl& address);
    bool Busy() const { return m_reply != nullptr; }

    static constexpr int kTimeoutMilliseconds = 15000;
    // The version page is a few lines; anything past this is not read.
    static constexpr qint64 kMaxPageBytes = 1 << 20;

signals:
    void Fetched(const QString& html);
    void Failed();

private:
    void Done();
    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
};

} // namespace pages
