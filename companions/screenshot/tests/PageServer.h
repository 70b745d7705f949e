#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A small HTTP server on 127.0.0.1 (port chosen by the system) serving fixed pages, so the
// worker's tests and benchmark never leave the machine.
class PageServer : public QObject
{
    Q_OBJECT
public:
    explicit PageServer(QObject* parent = nullptr);

    bool Start();
    QString Url(const QString& path) const;

    // `path` (with its leading '/') answers 200 with this body.
    void AddPage(const QString& path, const QByteArray& html);
    // `path` answers with a redirect to `target`.
    void AddRedirect(const QString& path, const QString& target);
    // `path` is never answered: the page never completes.
    void AddStall(const QString& path);

    int RequestCount(const QString& path) const { return m_hits.value(path); }

private:
    void OnConnection();

    struct Route
    {
        QByteArray status;
        QByteArray headers;
        QByteArray body;
        bool stall = false;
    };
    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QString, int> m_hits;
};
