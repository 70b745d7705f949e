// The page engine's page written out: the fetch of its source (the engine's own download of the
// address, as the page's own request would go, with its cookies, into a file, within a size
// limit), the page printed and saved.

#include "pageview/EnginePage.h"
#include "pageview/WebPageEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace pageview {

void WebPageEngine::FetchSource(const QString& address, const QString& file, qint64 limit,
                                std::function<void(bool)> done)
{
    EndSourceFetch(false);
    const QUrl url = QUrl::fromUserInput(address);
    if (address.isEmpty() || !url.isValid() || file.isEmpty()) {
        if (done)
            done(false);
        return;
    }
    m_source.file = file;
    m_source.limit = limit;
    m_source.done = done ? std::move(done) : [](bool) {};
    m_source.serial = ++m_sourceSerial;
    m_source.name = QStringLiteral("source-%1-%2.txt")
                        .arg(m_source.serial)
                        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    // The engine's own download of the address: the request goes out as the page's own would,
    // with its cookies. It comes back through the profile as a download of this page.
    m_page->download(url, m_source.name);
    // A download the engine never starts (an address it will not fetch) ends the wait.
    const quint64 serial = m_source.serial;
    QTimer::singleShot(15000, this, [this, serial] {
        if (m_source.serial == serial && m_source.done && !m_source.download)
            EndSourceFetch(false);
    });
}

bool WebPageEngine::IsSourceDownload(const QWebEngineDownloadRequest* request) const
{
    // The engine names a download asked for with a name by that name, whatever the server says;
    // the page cannot know the name (a redirect may have changed the address).
    return m_source.done && !m_source.download && request->suggestedFileName() == m_source.name;
}

void WebPageEngine::TakeSourceDownload(QWebEngineDownloadRequest* request)
{
    m_source.download = request;
    if (request->totalBytes() > m_source.limit) {
        request->cancel();
        EndSourceFetch(false);
        return;
    }
    // Next to the file it becomes, under a name of its own until it is whole.
    const QFileInfo target(m_source.file);
    const QString partial = target.fileName() + QStringLiteral(".part");
    QFile::remove(target.absoluteDir().filePath(partial));
    request->setDownloadDirectory(target.absolutePath());
    request->setDownloadFileName(partial);
    const quint64 serial = m_source.serial;
    auto over = [this, request, serial] {
        return m_source.serial != serial || m_source.download != request;
    };
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, request, over] {
        if (over())
            return;
        if (request->receivedBytes() > m_source.limit || request->totalBytes() > m_source.limit) {
            request->cancel();
            EndSourceFetch(false);
        }
    });
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, request, over] {
        if (!request->isFinished())
            return;
        const QString written = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
        // A fetch given up (too large, replaced) leaves no part of its file behind.
        if (over()) {
            QFile::remove(written);
            return;
        }
        const bool whole = request->state() == QWebEngineDownloadRequest::DownloadCompleted
            && request->receivedBytes() <= m_source.limit;
        const QString file = m_source.file;
        bool ok = false;
        if (whole) {
            QFile::remove(file);
            ok = QFile::rename(written, file);
        }
        if (!ok)
            QFile::remove(written);
        EndSourceFetch(ok);
    });
    request->accept();
}

void WebPageEngine::EndSourceFetch(bool ok)
{
    if (!m_source.done)
        return;
    if (m_source.download && !m_source.download->isFinished())
        m_source.download->cancel();
    const std::function<void(bool)> done = std::move(m_source.done);
    m_source = SourceFetch();
    done(ok);
}

void WebPageEngine::PrintToPdf(const QString& file, std::function<void(bool)> done)
{
    QPointer<WebPageEngine> self(this);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_page, &QWebEnginePage::pdfPrintingFinished, this,
                          [connection, done, file](const QString& path, bool ok) {
                              if (path != file)
                                  return;
                              QObject::disconnect(*connection);
                              if (done)
                                  done(ok);
                          });
    m_page->printToPdf(file);
}

void WebPageEngine::Print(QPrinter* printer, std::function<void(bool)> done)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_view.get(), &QWebEngineView::printFinished, this, [connection, done](bool ok) {
        QObject::disconnect(*connection);
        if (done)
            done(ok);
    });
    m_view->print(printer);
}

void WebPageEngine::SavePage(const QString& file)
{
    m_page->save(file, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

} // namespace pageview
