#include "companions/screenshot/FrmMain.h"

#include "companions/screenshot/ScreenshotPage.h"
#include "companions/screenshot/ScreenshotRequest.h"
#include "platform/Interface.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace companions::screenshot {

FrmMain::FrmMain(const QString& tempFolder, Sender send, QWidget* parent)
    // Bypassing the window manager keeps the window where it is put (a manager may pull windows
    // back onto the screen) and out of the taskbar.
    : QWidget(parent, Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus)
    , m_tempFolder(tempFolder)
    , m_send(std::move(send))
{
    setWindowTitle(QStringLiteral("Veltrana网页截图模块"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Far outside every screen: the page is drawn but never seen.
    setGeometry(-6476, -154, 1018, 692);
    setFixedSize(1018, 692);

    // An off-the-record profile: the worker keeps no cookies or cache of its own and never
    // competes with the browser for its engine data.
    m_profile = std::make_unique<QWebEngineProfile>();
    m_profile->setHttpAcceptLanguage(platform::EngineAcceptLanguage());
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    m_page = std::make_unique<ScreenshotPage>(m_profile.get());
    m_page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    m_page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);

    PicWeb = new QWidget(this);
    PicWeb->setGeometry(0, 0, CaptureWidth, CaptureHeight);
    // The view overhangs the capture area by 4 pixels left and top and 18 right, so the page's
    // border and its vertical scroll bar stay out of the picture.
    nWeb = new QWebEngineView(PicWeb);
    nWeb->setPage(m_page.get());
    nWeb->setGeometry(-4, -4, 1046, 722);

    TimCrt.setSingleShot(true);
    TimCrt.setInterval(SettleMs);
    connect(&TimCrt, &QTimer::timeout, this, &FrmMain::OnSettled);
    connect(m_page.get(), &QWebEnginePage::loadFinished, this, &FrmMain::OnLoadFinished);
}

FrmMain::~FrmMain()
{
    // The view lets go of the page before the page (and then its profile) goes.
    if (nWeb)
        nWeb->setPage(nullptr);
}

void FrmMain::iGetMessage(const QString& text)
{
    const std::optional<ScreenshotRequest> request = ParseScreenshotRequest(text);
    if (!request) {
        m_ended = true;
        Q_EMIT Ended();
        return;
    }
    if (m_id.isEmpty())
        m_id = request->id;
    else if (m_id != request->id)
        return;
    m_url = request->url;
    nWeb->setUrl(QUrl::fromUserInput(m_url));
}

QString FrmMain::PictureFile() const
{
    return m_id.isEmpty() ? QString() : PictureFilePath(m_tempFolder, m_id);
}

void FrmMain::OnLoadFinished()
{
    // Every completion of the top-level document, an error page's included, starts the settle
    // time anew; frames inside the page do not report here.
    if (m_ended)
        return;
    TimCrt.start();
    Q_EMIT DocumentComplete();
}

QImage FrmMain::CapturePageArea()
{
    QImage picture = PicWeb->grab(QRect(0, 0, CaptureWidth, CaptureHeight)).toImage();
    if (picture.size() != QSize(CaptureWidth, CaptureHeight))
        picture = picture.scaled(CaptureWidth, CaptureHeight, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    return picture.convertToFormat(QImage::Format_RGB32);
}

bool FrmMain::SavePicture(const QImage& picture, const QString& file) const
{
    if (picture.isNull() || !QDir().mkpath(m_tempFolder))
        return false;
    // Written beside the old picture and renamed over it, so the browser never reads half a file.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // JPEG, as the file name says: a bitmap of the page area would be over 2 MB per tile.
    QImageWriter writer(&out, "JPEG");
    writer.setQuality(85);
    if (!writer.write(picture))
        return false;
    return out.commit();
}

void FrmMain::OnSettled()
{
    if (m_ended)
        return;
    TimCrt.stop();
    m_ended = true;
    const QString file = PictureFile();
    // No report when there is no picture: the browser would show a tile for a missing file.
    if (SavePicture(CapturePageArea(), file)) {
        if (m_send)
            m_send(ScreenshotReport(m_id, file));
        Q_EMIT Reported(file);
    }
    Q_EMIT Ended();
}

} // namespace companions::screenshot
