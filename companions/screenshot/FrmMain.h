#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QWebEngineProfile;
class QWebEngineView;

namespace companions::screenshot {

class ScreenshotPage;

// The screenshot worker's window: it loads one page in a web view whose capture area is
// 1024 x 716 pixels, waits until the page has stopped completing for the settle time, saves the
// picture as "<temp folder>sc<ID>.jpg" (BMP data) and reports the file. The window stays off
// screen and has no taskbar button.
class FrmMain : public QWidget
{
    Q_OBJECT
public:
    using Sender = std::function<void(const QString&)>;

    static constexpr int CaptureWidth = 1024;
    static constexpr int CaptureHeight = 716;
    static constexpr int SettleMs = 700;

    // `tempFolder` ends with '/'; `send` carries the report to the manager.
    FrmMain(const QString& tempFolder, Sender send, QWidget* parent = nullptr);
    ~FrmMain() override;

    // Takes the request. A text that is not a screenshot request, or whose ID is not plain
    // letters and digits, ends the worker at once. Only the first request's ID is served.
    void iGetMessage(const QString& text);

    // The capture area as it is drawn now, CaptureWidth x CaptureHeight.
    QImage CapturePageArea();

    QString LbID() const { return m_id; }
    QString txtURL() const { return m_url; }
    // The file the picture goes to; empty before a request was taken.
    QString PictureFile() const;
    bool IsSettling() const { return TimCrt.isActive(); }

    // Shorter settle times for tests that count completions rather than wait for them.
    void SetSettleInterval(int ms) { TimCrt.setInterval(ms); }

Q_SIGNALS:
    // A top-level document completed (the settle time starts anew).
    void DocumentComplete();
    // The picture was saved and reported.
    void Reported(const QString& file);
    // The worker's job is over (reported, refused, or the picture could not be saved).
    void Ended();

private:
    void OnLoadFinished();
    void OnSettled();
    bool SavePicture(const QImage& picture, const QString& file) const;

    QString m_tempFolder;
    Sender m_send;
    QString m_id;  // LbID
    QString m_url; // txtURL
    bool m_ended = false;

    // The page must go before its profile; members are destroyed bottom-up.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<ScreenshotPage> m_page;
    QWidget* PicWeb = nullptr;
    QWebEngineView* nWeb = nullptr;
    QTimer TimCrt;
};

} // namespace companions::screenshot
