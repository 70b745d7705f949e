#include "mainwindow/form/frmPage.h"

#include "controls/common/SkinCommon.h"
#include "imaging/control/PngImage.h"
#include "mainwindow/form/FavouriteStar.h"
#include "mainwindow/tabs/TabStripLayout.h"
#include "pageview/mWB.h"
#include "panels/layer/nMenu.h"
#include "shell/ThemeFiles.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QShortcut>

#include <cmath>

namespace mainwindow {

using imaging::PngImage;

namespace {

const QColor SeparatorColour(231, 231, 231);
const QColor GlyphColour(100, 134, 166);

// Glyphs stored with the form: drawn once at their design sizes.
QImage Glyph(const QString& name, QSize size, const QColor& colour = GlyphColour)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    if (name == QLatin1String("min")) {
        p.drawLine(QPointF(c.x() - 5, c.y() + 1), QPointF(c.x() + 5, c.y() + 1));
    } else if (name == QLatin1String("close")) {
        p.drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
        p.drawLine(QPointF(c.x() + 5, c.y() - 5), QPointF(c.x() - 5, c.y() + 5));
    } else if (name == QLatin1String("apps")) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                p.drawRoundedRect(QRectF(c.x() - 7 + k * 5, c.y() - 7 + r * 5, 3.6, 3.6), 0.8, 0.8);
    } else if (name == QLatin1String("add")) {
        p.drawLine(QPointF(c.x() - 6, c.y()), QPointF(c.x() + 6, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - 6), QPointF(c.x(), c.y() + 6));
    } else if (name == QLatin1String("reopen")) {
        QPainterPath path;
        path.arcMoveTo(QRectF(c.x() - 7, c.y() - 6, 14, 14), 150);
        path.arcTo(QRectF(c.x() - 7, c.y() - 6, 14, 14), 150, -280);
        p.drawPath(path);
        p.drawLine(QPointF(c.x() - 6, c.y() - 2), QPointF(c.x() - 7, c.y() - 7));
        p.drawLine(QPointF(c.x() - 6, c.y() - 2), QPointF(c.x() - 1, c.y() - 3));
    } else if (name == QLatin1String("back")) {
        p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawEllipse(QPointF(40, 32), 17, 17);
        p.drawLine(QPointF(32, 32), QPointF(48, 32));
        p.drawPolyline(QPolygonF({ QPointF(38, 26), QPointF(32, 32), QPointF(38, 38) }));
    } else if (name == QLatin1String("forward") || name == QLatin1String("home")) {
        if (name == QLatin1String("forward")) {
            p.drawLine(QPointF(c.x() - 6, c.y()), QPointF(c.x() + 6, c.y()));
            p.drawPolyline(QPolygonF({ QPointF(c.x() + 1, c.y() - 5), QPointF(c.x() + 6, c.y()), QPointF(c.x() + 1, c.y() + 5) }));
        } else {
            p.drawPolyline(QPolygonF({ QPointF(c.x() - 7, c.y() - 0.5), QPointF(c.x(), c.y() - 7), QPointF(c.x() + 7, c.y() - 0.5) }));
            p.drawPolyline(QPolygonF({ QPointF(c.x() - 5, c.y() - 2), QPointF(c.x() - 5, c.y() + 6), QPointF(c.x() + 5, c.y() + 6), QPointF(c.x() + 5, c.y() - 2) }));
        }
    } else if (name == QLatin1String("toolbox")) {
        p.setFont(controls::InterfaceFont(9));
        p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, QStringLiteral("工具 ▾"));
    } else if (name.startsWith(QLatin1String("fill"))) {
        img.fill(colour);
    }
    return img;
}

void Fill(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

} // namespace

frmPage::frmPage(pageview::mWB* fWeb, QWidget* parent, imaging::PngImageClock* clock)
    : QWidget(parent)
    , m_clock(clock)
    , m_fWeb(fWeb)
    , m_tabs(*this)
{
    setFont(controls::InterfaceFont(9));
    Fill(this, Qt::white);
    PngImage::MarkAsContainer(this);
    PngImage::SetContainerScaleMode(this, 3); // pixels
    resize(925, 577);
    m_fWeb->setParent(this);
    m_fWeb->setGeometry(0, 64, 925, 513);
    m_fWeb->show();
    BuildControls();
    connect(m_fWeb, &pageview::mWB::NewPage, this,
        [this](qint16 index, const QString& url, const QString& type, qint16 zoom) {
            const int before = m_tabs.Count();
            m_tabs.NewPage(index, url, type, zoom);
            while (m_strip.size() < m_tabs.Count())
                AddTabControls();
            if (m_tabs.Count() > before)
                SyncStrip();
            // Without a slide no switch-finished report comes: open the address now.
            if (m_fWeb->rNoAnimation())
                OpenPendingUrl();
        });
    connect(m_fWeb, &pageview::mWB::ChangeUIFinish, this, [this] { OpenPendingUrl(); });
    connect(m_fWeb, &pageview::mWB::UrlATitleChange, this,
        [this](qint16 pageIndex, const QString& url, const QString& title) {
            for (int i = 0; i < m_tabs.Count(); ++i) {
                if (m_tabs.Record(i).PageIndex != pageIndex)
                    continue;
                m_tabs.SetUrl(i, url);
                m_tabs.SetCaption(i, title);
            }
            SyncStrip();
        });
    // Window-wide, so that they also work while a web view holds the focus.
    auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { m_fWeb->OpenNewPage(QStringLiteral("about:startpage")); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { CloseTab(m_tabs.CurrentTabIndex()); });
    m_mMenu = new panels::nMenu(this, clock);
    m_mMenu->hide();
    connect(m_mMenu, &panels::nMenu::MsgBoxChoose, this, [this](bool ok, const QString& flag) {
        if (flag != CloseDecision::DownloadsBox.flag && flag != CloseDecision::ExitBox.flag)
            return;
        m_exit.Answer(flag, ok);
        Q_EMIT CloseRequested(); // the decision runs again with the answer
    });
    connect(m_mMenu, &panels::nMenu::ChangeSize, this, [this] {
        m_mMenu->setGeometry(0, 0, width(), height());
    });
    connect(m_mMenu, &panels::nMenu::ChangeVisible, this, [this](bool shown) {
        m_mMenu->setVisible(shown);
        if (shown)
            m_mMenu->raise();
    });
}

frmPage::~frmPage() = default;

PngImage* frmPage::Image(int x, int y, int w, int h)
{
    auto* img = new PngImage(this);
    if (m_clock)
        img->SetClock(m_clock);
    img->setGeometry(x, y, w, h);
    return img;
}

QWidget* frmPage::Line(QWidget*& slot, const QColor& colour)
{
    slot = new QWidget(this);
    Fill(slot, colour);
    slot->setAttribute(Qt::WA_TransparentForMouseEvents);
    return slot;
}

void frmPage::BuildControls()
{
    auto* back = Image(0, 0, 106, 64);
    back->LoadImage_FromStdPicture(Glyph(QStringLiteral("back"), QSize(106, 64)));
    back->SetOpacity(70);

    m_tabBackBj = Image(36, 0, 93, 34);
    m_tabBackBj->SetScaleMethod(1);
    m_tabBackBj->LoadImage_FromStdPicture(Glyph(QStringLiteral("fill"), QSize(213, 29), QColor(0, 0, 0, 64)));
    m_tabBackBj->SetOpacity(0);
    m_tabBack = Image(92, 2, 30, 30);
    m_tabBack->LoadImage_FromStdPicture(Glyph(QStringLiteral("reopen"), QSize(30, 30)));
    m_tabBack->SetOpacity(10);
    connect(m_tabBack, &PngImage::Click, this, [this](qint16 b) { TabBackClick(b); });

    m_cmdAdd = Image(340, 4, 22, 30);
    m_cmdAdd->LoadImage_FromStdPicture(Glyph(QStringLiteral("add"), QSize(22, 30)));
    m_cmdAdd->SetOpacity(60);
    connect(m_cmdAdd, &PngImage::Click, this, [this](qint16) {
        m_fWeb->OpenNewPage(QStringLiteral("about:startpage"));
    });

    m_urlBj = Image(130, 35, 2046, 28);
    m_urlBj->SetScaleMethod(1);
    m_urlBj->LoadImage_FromStdPicture(Glyph(QStringLiteral("fill"), QSize(64, 28), Qt::white));
    m_urlBj->SetOpacity(50);
    m_imgPix = Image(130, 35, 200, 28);
    m_imgPix->SetScaleMethod(1);
    m_imgPix->LoadImage_FromStdPicture(Glyph(QStringLiteral("fill"), QSize(64, 28), QColor(134, 186, 135)));
    m_imgPix->SetOpacity(0);

    const struct { int x, y, w, h; const char* glyph; } tools[6] = {
        { 68, 33, 30, 30, "forward" }, { 98, 33, 30, 30, "home" }, { 130, 33, 30, 30, nullptr },
        { 836, 33, 65, 29, "toolbox" }, { 740, 33, 30, 30, nullptr }, { 712, 33, 30, 30, nullptr },
    };
    for (int i = 0; i < 6; ++i) {
        m_cmdTool[i] = Image(tools[i].x, tools[i].y, tools[i].w, tools[i].h);
        if (tools[i].glyph)
            m_cmdTool[i]->LoadImage_FromStdPicture(Glyph(QString::fromLatin1(tools[i].glyph), QSize(tools[i].w, tools[i].h)));
    }
    m_cmdTool[2]->LoadImage_FromResource(QStringLiteral("CMDFAV"), QStringLiteral("ADDFAV2"));
    m_cmdTool[2]->setToolTip(QStringLiteral("添加新的收藏"));
    m_cmdTool[4]->LoadImage_FromResource(QStringLiteral("PAGE"), QStringLiteral("REFRESH"));
    m_cmdTool[5]->hide();

    m_lbUrl = new QLabel(QString(17, QLatin1Char(' ')), this);
    m_lbUrl->setFont(controls::InterfaceFont(10.5));
    m_lbUrl->setGeometry(160, 40, 85, 17);
    m_lbAppMsgNum = new QLabel(this);
    m_lbAppMsgNum->setGeometry(716, 10, 22, 17);

    Line(m_lineBj[0], SeparatorColour)->setGeometry(0, 34, 900, 1);
    Line(m_lineBj[1], SeparatorColour)->setGeometry(32, 63, 868, 1);
    Line(m_lineBj[2], SeparatorColour)->setGeometry(256, 34, 900, 1);
    Line(m_lineBjH[0], SeparatorColour)->setGeometry(129, 0, 1, 64);
    Line(m_lineBjH[1], QColor(234, 234, 234))->setGeometry(824, 34, 1, 30);

    BuildWindowButtons();
    AddTabControls();
    m_strip[0].bj->SetOpacity(30);
    m_strip[0].fadeTarget = 30;
    m_tabs.SetCaption(0, TabModel::NewTabCaption);
    SyncStrip();
}

void frmPage::BuildWindowButtons()
{
    m_winCmdBj = Image(754, 0, 29, 34);
    m_winCmdBj->SetScaleMethod(1);
    m_winCmdBj->LoadImage_FromStdPicture(Glyph(QStringLiteral("fill"), QSize(29, 34), QColor(255, 255, 255, 95)));
    m_winCmdBj->SetOpacity(0);
    const int lefts[4] = { 752, 776, 801, 728 };
    const char* glyphs[4] = { "min", nullptr, "close", "apps" };
    for (int i = 0; i < 4; ++i) {
        PngImage* b = Image(lefts[i], 2, 30, 30);
        m_winCmd[i] = b;
        if (glyphs[i])
            b->LoadImage_FromStdPicture(Glyph(QString::fromLatin1(glyphs[i]), QSize(30, 30),
                i == 3 ? QColor(121, 164, 203) : GlyphColour));
        b->SetOpacity(50);
        connect(b, &PngImage::MouseEnter, this, [this, i] { ShowWindowButtonHover(i); });
        connect(b, &PngImage::MouseExit, this, [this, i] {
            m_winCmd[i]->FadeInOut(50);
            m_winCmdBj->FadeInOut(0, 5);
        });
        connect(b, &PngImage::MouseDown, this, [this, i](qint16, qint16, float, float) {
            ShowWindowButtonHover(i);
            m_winCmdBj->SetShadowEnabled(true);
        });
        connect(b, &PngImage::MouseUp, this, [this, i](qint16, qint16, float, float) {
            m_winCmdBj->SetShadowEnabled(false);
            m_winCmd[i]->FadeInOut(50);
            m_winCmdBj->FadeInOut(0, 5);
        });
        connect(b, &PngImage::Click, this, [this, i](qint16 button) {
            switch (i) {
            case 0: Q_EMIT MinimiseRequested(); break;
            case 1: Q_EMIT MaximiseToggled(); break;
            case 2: Q_EMIT CloseRequested(); break;
            default:
                if (button == 1)
                    Q_EMIT AppBoxRequested();
                else if (button == 2)
                    Q_EMIT DownloadListRequested();
            }
        });
    }
    m_winCmd[1]->LoadImage_FromResource(QStringLiteral("PAGE"), QStringLiteral("MAXSIZE"));
    m_winCmd[1]->setToolTip(QStringLiteral("最大化窗口"));
}

void frmPage::ShowWindowButtonHover(int i)
{
    m_winCmdBj->resize(30, m_winCmdBj->height());
    m_winCmd[i]->FadeInOut(100);
    m_winCmdBj->move(m_winCmd[i]->x(), m_winCmdBj->y());
    m_winCmdBj->FadeInOut(50, 5);
}

void frmPage::AddTabControls()
{
    const int n = m_strip.size();
    TabControls t;
    t.bj = Image(130, 0, 206, 35);
    t.bj->SetScaleMethod(1);
    t.bj->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("BJ"));
    t.bj->SetOpacity(0);
    t.cap = new QLabel(this);
    t.cap->setAlignment(Qt::AlignCenter);
    t.cap->setGeometry(152, 9, 156, 17);
    t.cap->setAttribute(Qt::WA_TransparentForMouseEvents);
    t.close = Image(312, 2, 22, 30);
    t.close->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("CLOSE"));
    t.close->SetOpacity(n == 0 ? 10 : 20);
    t.ico = Image(136, 10, 16, 16);
    t.ico->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("ICO"));
    t.ico->SetOpacity(70);
    t.line = new QWidget(this);
    Fill(t.line, QColor(223, 221, 221));
    t.line->setGeometry(336, 0, 1, 35);
    m_strip.push_back(t);

    connect(t.bj, &PngImage::MouseDown, this, [this, n](qint16 button, qint16, float, float) {
        if (button == 1)
            SelectTab(n);
        else if (button == 4)
            CloseTab(n);
    });
    connect(t.bj, &PngImage::DblClick, this, [this](qint16) { CloseTab(m_tabs.CurrentTabIndex()); });
    connect(t.bj, &PngImage::MouseEnter, this, [this, n] {
        m_strip[n].bj->FadeInOut(n == m_tabs.CurrentTabIndex() ? 40 : 15, 1);
    });
    connect(t.bj, &PngImage::MouseExit, this, [this, n] {
        m_strip[n].bj->FadeInOut(n == m_tabs.CurrentTabIndex() ? 30 : 0, 1);
    });
    connect(t.close, &PngImage::Click, this, [this, n](qint16) { CloseTab(n); });
    connect(t.ico, &PngImage::Click, this, [this, n](qint16) { SelectTab(n); });
}

void frmPage::RemoveLastTabControls()
{
    const TabControls t = m_strip.takeLast();
    for (QWidget* w : { static_cast<QWidget*>(t.bj), static_cast<QWidget*>(t.cap),
             static_cast<QWidget*>(t.close), static_cast<QWidget*>(t.ico), t.line })
        w->deleteLater();
}

void frmPage::SyncStrip()
{
    while (m_strip.size() > m_tabs.Count())
        RemoveLastTabControls();
    for (int i = 0; i < m_strip.size(); ++i) {
        m_strip[i].cap->setText(m_tabs.Record(i).Caption);
        m_strip[i].bj->show();
        m_strip[i].line->show();
    }
    for (int i = 0; i < m_strip.size(); ++i) {
        // Compared with the last fade asked for, not the opacity: a tab deselected while it
        // still fades in must turn back.
        const int target = i == m_tabs.CurrentTabIndex() ? 30 : 0;
        if (m_strip[i].fadeTarget != target) {
            m_strip[i].fadeTarget = target;
            m_strip[i].bj->FadeInOut(target);
        }
    }
    DofTabResize();
}

void frmPage::OpenPendingUrl()
{
    const QString url = m_tabs.TakePendingUrl(m_fWeb->CurrentPageIndex());
    if (!url.isEmpty())
        m_fWeb->OpenUrl(url);
}

QPixmap frmPage::Snapshot()
{
    return grab();
}

bool frmPage::Unload(const CloseDecision::Situation& situation, CloseDecision::Action* taken)
{
    using Action = CloseDecision::Action;
    const Action action = m_exit.Decide(situation);
    if (taken)
        *taken = action;
    switch (action) {
    case Action::LetGo:
        return false;
    case Action::FadeOut:
        Q_EMIT FadeOutRequested();
        return true;
    case Action::AskDownloads:
    case Action::AskExit: {
        const CloseDecision::Box& box =
            action == Action::AskDownloads ? CloseDecision::DownloadsBox : CloseDecision::ExitBox;
        m_mMenu->aShowMsgBox(Snapshot(), box.title, box.text, true, box.flag);
        return true;
    }
    case Action::Stay:
        return true;
    }
    return true;
}

void frmPage::SetFrameWidthTwips(int twips)
{
    m_frameWidthTwips = twips;
    DofTabResize();
}

void frmPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    DofPageResize();
    DofTabResize();
}

void frmPage::DofPageResize()
{
    const int W = width();
    const int H = height();
    m_lineBj[0]->setGeometry(0, 34, W, 1);
    m_lineBj[1]->setGeometry(32, 63, W - 32, 1);
    m_urlBj->resize(W - m_cmdTool[3]->width() - m_urlBj->x() - 2, m_urlBj->height());
    m_cmdTool[3]->move(W - m_cmdTool[3]->width() - 1, m_cmdTool[3]->y());
    m_cmdTool[4]->move(m_urlBj->x() + m_urlBj->width() - m_cmdTool[4]->width() - 1, m_cmdTool[4]->y());
    m_cmdTool[5]->move(m_cmdTool[4]->x() - m_cmdTool[5]->width() + 3, m_cmdTool[5]->y());
    m_lineBjH[1]->move(m_urlBj->x() + m_urlBj->width(), m_lineBjH[1]->y());
    m_winCmd[2]->move(W - m_winCmd[2]->width() + 1, 2);
    m_winCmd[1]->move(m_winCmd[2]->x() - 24, 2);
    m_winCmd[0]->move(m_winCmd[2]->x() - 50, 2);
    m_winCmd[3]->move(m_winCmd[0]->x() - 24, 2);
    m_lbAppMsgNum->move(m_winCmd[3]->x() - 12, m_lbAppMsgNum->y());
    const int fav = 0; // the favourites bar joins the form with its slide
    m_fWeb->setGeometry(m_fWeb->x(), m_fWeb->y(), W - m_fWeb->x(), H - m_fWeb->y() - fav);
    if (m_urlBj->width() < m_imgPix->width())
        m_imgPix->resize(1, m_imgPix->height());
    if (m_mMenu && m_mMenu->isVisible())
        m_mMenu->HideControl();
    m_lbUrl->resize(m_urlBj->width() - 60, m_lbUrl->height());
}

void frmPage::DofTabResize()
{
    const int twips = m_frameWidthTwips > 0 ? m_frameWidthTwips : width() * 15;
    const TabStripPlaces places = TabStripLayout::Lay(twips, m_tabs.Captions());
    for (int i = 0; i < places.tabs.size() && i < m_strip.size(); ++i) {
        const TabPlace& p = places.tabs[i];
        TabControls& t = m_strip[i];
        const int left = RoundHalfEven(p.left);
        const int right = RoundHalfEven(p.left + p.width);
        t.bj->setGeometry(left, 0, right - left, 35);
        t.cap->setGeometry(RoundHalfEven(p.captionLeft), 9, std::max(0, RoundHalfEven(p.captionWidth)), 17);
        t.ico->move(RoundHalfEven(p.iconLeft), 10);
        t.close->move(right - t.close->width() - 2, 2);
        t.line->move(right - 1, 0);
        t.cap->setVisible(p.captionVisible);
        t.close->setVisible(p.closeVisible);
        t.ico->setVisible(p.iconVisible);
        t.cap->raise();
    }
    m_lineBj[2]->setGeometry(0, 34, places.underlineEnd, 1);
    m_cmdAdd->move(RoundHalfEven(places.addLeft), m_cmdAdd->y());
}

void frmPage::SelectTab(int position)
{
    m_tabs.Select(position);
    SyncStrip();
    DecidePageType(m_tabs.Record(m_tabs.CurrentTabIndex()).URL);
}

void frmPage::DecidePageType(const QString& url)
{
    if (url.startsWith(QLatin1String("https://"))) {
        m_cmdTool[2]->LoadImage_FromResource(QStringLiteral("CMDFAV"), QStringLiteral("HTTPS"));
        m_cmdTool[2]->setToolTip(QStringLiteral("您与该网站建立的是加密连接"));
        m_pageTypeTag = QStringLiteral("https");
        return;
    }
    m_cmdTool[2]->setToolTip(QStringLiteral("添加新的收藏"));
    ShowFavCmd();
    m_pageTypeTag.clear();
}

void frmPage::SetFavouriteUrls(const QStringList& favUrls)
{
    m_favUrls = favUrls;
}

void frmPage::ShowFavCmd()
{
    const bool favourite = IsFavouriteUrl(m_tabs.Record(m_tabs.CurrentTabIndex()).URL, m_favUrls);
    m_cmdTool[2]->LoadImage_FromResource(QStringLiteral("CMDFAV"), favourite ? QStringLiteral("ADDFAV") : QStringLiteral("ADDFAV2"));
    m_cmdTool[2]->setToolTip(favourite ? QStringLiteral("编辑这个收藏") : QStringLiteral("添加新的收藏"));
}

void frmPage::CloseTab(int position)
{
    m_tabs.Close(position);
    m_tabBack->FadeInOut(m_tabs.ClosedUrls().isEmpty() ? 10 : 20);
    SyncStrip();
}

void frmPage::CloseAllPage()
{
    m_tabs.CloseAll();
    SyncStrip();
}

QMenu* frmPage::ClosedPagesMenu()
{
    delete m_closedMenu;
    if (m_tabs.ClosedCaptions().isEmpty())
        return nullptr;
    m_closedMenu = new QMenu(QStringLiteral("最近关闭"), this);
    const QStringList captions = m_tabs.ClosedCaptions();
    for (int k = 0; k < captions.size(); ++k) {
        connect(m_closedMenu->addAction(captions.at(k)), &QAction::triggered, this, [this, k] {
            const QString url = m_tabs.TakeClosed(k);
            if (!url.isEmpty())
                Q_EMIT OpenRequested(url);
            if (m_tabs.ClosedUrls().isEmpty())
                m_tabBack->FadeInOut(10);
        });
    }
    return m_closedMenu;
}

void frmPage::TabBackClick(int button)
{
    if (button == 2) {
        if (QMenu* menu = ClosedPagesMenu())
            menu->popup(mapToGlobal(QPoint(m_tabBack->x(), m_tabBack->y() + m_tabBack->height())));
        return;
    }
    if (button != 1)
        return;
    const QString url = m_tabs.TakeClosed();
    if (url.isEmpty())
        return;
    Q_EMIT OpenRequested(url);
    if (m_tabs.ClosedUrls().isEmpty())
        m_tabBack->FadeInOut(10);
}

void frmPage::ChangePage(int pageIndex, int direction, const QString& url)
{
    m_fWeb->ChangePage(static_cast<qint16>(pageIndex), static_cast<qint16>(direction), url);
}

void frmPage::OpenUrl(const QString& url, int pageIndex)
{
    m_fWeb->OpenUrl(url, static_cast<qint16>(pageIndex));
}

void frmPage::LoadNewIndex(int pageIndex)
{
    m_fWeb->LoadNewIndex(static_cast<qint16>(pageIndex));
}

void frmPage::Zoom(int percent, int pageIndex)
{
    m_fWeb->zWebZoom(static_cast<qint16>(percent), static_cast<qint16>(pageIndex));
}

void frmPage::ShowWelcomePage()
{
    Q_EMIT WelcomePageRequested();
}

// Wiring

namespace {

// A theme colour as style.ini writes it: 0x00BBGGRR.
QColor FromThemeValue(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

void frmPage::DoLoadTheme()
{
    const bool builtIn = m_wiringTheme.isEmpty() || m_wiringTheme == QLatin1String("default")
        || m_wiringTheme == QStringLiteral("默认蓝雅");
    QColor separator = SeparatorColour;
    QColor caption = Qt::black;
    QColor background = Qt::white;
    // A theme without its background picture changes no colour.
    const bool withPicture = QFileInfo::exists(shell::ThemeFolderPath(m_wiringTheme) + QStringLiteral("backpicture.jpg"));
    if (!builtIn && withPicture) {
        separator = FromThemeValue(shell::GetWebPageLineColor(m_wiringTheme));
        caption = FromThemeValue(shell::GetWebPageFontColor(m_wiringTheme));
        background = FromThemeValue(shell::GetWebPageBackColor(m_wiringTheme));
    }
    if (builtIn || withPicture) {
        for (QWidget* line : m_lineBj)
            Fill(line, separator);
        for (QWidget* line : m_lineBjH)
            Fill(line, separator);
        for (int i = 0; i < m_strip.size(); ++i) {
            QPalette pal = m_strip[i].cap->palette();
            pal.setColor(QPalette::WindowText, caption);
            m_strip[i].cap->setPalette(pal);
            if (i < 3)
                Fill(m_strip[i].line, separator);
        }
        Fill(this, background);
    }
    m_fWeb->DoWebZephLoadTheme();
    update();
    DofPageResize();
    DofTabResize();
}

QColor frmPage::BackgroundColour() const
{
    return palette().color(QPalette::Window);
}

} // namespace mainwindow
