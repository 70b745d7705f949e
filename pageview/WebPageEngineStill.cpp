// The hidden page's still picture: a page in a tab behind others lets the render widget's
// picture go and keeps its last picture packed, and that picture stands over the page as it shows
// again until the engine has drawn. And the page's first picture after a load, told once it has
// reached the window on screen.

#include "pageview/WebPageEngine.h"

#include "imaging/control/ScreenPaint.h"
#include "platform/Trace.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QResizeEvent>
#include <QTimer>
#include <QWebEngineView>

#include <utility>

namespace pageview {

void WebPageEngine::WatchRenderChild(QEvent* event)
{
    if (event->type() != QEvent::ChildAdded && event->type() != QEvent::ChildPolished)
        return;
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child && child->isWidgetType()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
    // The render widget draws through a scene of its own with its own frame buffers, about 10 MB
    // at a common window size. A page in a tab behind others lets them go while it is hidden; the
    // engine draws the page anew when it shows again.
    if (auto* render = qobject_cast<QQuickWidget*>(child); render && event->type() == QEvent::ChildPolished) {
        render->quickWindow()->setPersistentSceneGraph(false);
        // The widget draws its scene on this thread.
        connect(render->quickWindow(), &QQuickWindow::afterRendering, this, &WebPageEngine::SceneRendered,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    }
}

void WebPageEngine::OweLoadedPicture()
{
    m_loadedPictureOwed = true;
    m_loadedPictureDrawn = false;
}

void WebPageEngine::SceneRendered()
{
    if (m_loadedPictureOwed)
        m_loadedPictureDrawn = true;
}

void WebPageEngine::TellLoadedPictureShown(QQuickWidget* render)
{
    // Not a picture taken of the page (a tab's slide, a snapshot): the window's own paint.
    if (!imaging::PaintReachesScreen(render))
        return;
    m_loadedPictureOwed = false;
    m_loadedPictureDrawn = false;
    if (platform::PaintTraceOn()) {
        const QPoint at = render->mapTo(render->window(), QPoint(0, 0));
        imaging::TracePaint(true,
            QStringLiteral("page after its load at %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(render->width()).arg(render->height()));
    }
    // Told once this paint has gone to the display: what follows (another window shown, say)
    // comes after the page's picture there, not between the paint and its way to the display.
    QMetaObject::invokeMethod(this, [this] {
        if (m_client)
            m_client->EngineLoadedPictureShown();
    }, Qt::QueuedConnection);
}

void WebPageEngine::WatchRenderWidget()
{
    // The engine makes its render widget (the view's focus proxy) when a page first shows;
    // the view's child events tell us when.
    for (QObject* child : m_view->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
}

namespace {

// How long the page's last picture stands at most after it shows again, should the engine not
// draw it by then.
constexpr int kStillAtMostMs = 1000;
// A page hidden for less keeps its picture: a tab switched away from and back at once, a page
// that is hidden as its tab closes.
constexpr int kGiveUpAfterMs = 250;

} // namespace

// Drawing in software, the render widget holds a picture of the page as large as the view (some
// 4 MB at 1280 × 800) beside the engine's own last frame, and keeps it while the page is hidden.
// A page in a tab behind others lets that picture go and keeps its last picture packed (pages
// pack to a small part of their size). As the page shows again the render widget makes its
// picture anew at once; the engine draws into it some frames later, and until then the page's
// last picture stands over it, so that the page, and the picture a tab's slide takes of it, are
// never empty.
bool WebPageEngine::KeepRenderPictureWhileShown(QQuickWidget* render, QEvent* event)
{
    QSGRendererInterface* drawing = render->quickWindow()->rendererInterface();
    if (!drawing || drawing->graphicsApi() != QSGRendererInterface::Software)
        return false;
    switch (event->type()) {
    case QEvent::Hide:
        if (!m_pictureGivenBy) {
            m_hiddenRender = render;
            if (!m_giveUpTimer) {
                m_giveUpTimer = new QTimer(this);
                m_giveUpTimer->setSingleShot(true);
                connect(m_giveUpTimer, &QTimer::timeout, this, &WebPageEngine::GiveRenderPictureUp);
            }
            m_giveUpTimer->start(kGiveUpAfterMs);
        }
        return false;
    case QEvent::Resize: {
        // Standing over a view of another size, the last picture would be out of place.
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (m_still && !m_still->isHidden() && resize->size() != resize->oldSize())
            EndStillPicture();
        return false;
    }
    case QEvent::Show:
        if (m_giveUpTimer)
            m_giveUpTimer->stop();
        if (m_pictureGivenBy != render)
            return false;
        m_pictureGivenBy = nullptr;
        static_cast<QObject*>(render)->event(event);
        {
            // Told it has its own size, the widget makes its picture anew and draws into it.
            QResizeEvent resize(render->size(), render->size());
            QCoreApplication::sendEvent(render, &resize);
        }
        ShowStillPicture(render, m_shelved.Take());
        return true;
    default:
        return false;
    }
}

void WebPageEngine::GiveRenderPictureUp()
{
    QQuickWidget* render = m_hiddenRender;
    if (!render || render->isVisible() || m_pictureGivenBy)
        return;
    // Hidden again before the engine drew: the picture standing over the page is the last.
    const bool standing = m_still && !m_still->isHidden();
    const QImage last = standing ? m_still->pixmap().toImage() : render->grab().toImage();
    EndStillPicture();
    m_shelved.Put(last);
    QMetaObject::invokeMethod(render, "destroyFramebufferObject", Qt::DirectConnection);
    m_pictureGivenBy = render;
}

void WebPageEngine::ShowStillPicture(QQuickWidget* render, QImage picture)
{
    if (picture.isNull())
        return;
    if (!m_still) {
        m_still = new QLabel(m_view.get());
        m_still->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_still->setFocusPolicy(Qt::NoFocus);
        m_stillTimer = new QTimer(this);
        m_stillTimer->setSingleShot(true);
        connect(m_stillTimer, &QTimer::timeout, this, &WebPageEngine::EndStillPicture);
    }
    m_still->setGeometry(render->geometry());
    m_still->setPixmap(QPixmap::fromImage(std::move(picture))); // taken over, not copied
    m_still->show();
    m_still->raise();
    // The scene's next drawing after the show is the engine's frame.
    disconnect(m_drawnWatch);
    m_drawnWatch = connect(render->quickWindow(), &QQuickWindow::afterRendering, this,
                           &WebPageEngine::EndStillPicture, Qt::QueuedConnection);
    m_stillTimer->start(kStillAtMostMs);
}

void WebPageEngine::EndStillPicture()
{
    disconnect(m_drawnWatch);
    if (m_stillTimer)
        m_stillTimer->stop();
    if (m_still && !m_still->isHidden()) {
        m_still->hide();
        m_still->clear();
    }
}

} // namespace pageview
