#include "pageview/mWN.h"

#include "shell/OpenedBy.h"


#include "pageview/AddressText.h"
#include "pageview/DownloadLinks.h"
#include "pageview/StoreLinks.h"
#include "pageview/panels/ErrorPanel.h"
#include "platform/AppPath.h"
#include "platform/InstallName.h"
#include "platform/TextFile.h"
#include "shell/OpenedBy.h"
#include "shell/Settings.h"
#include "shell/ThemeFiles.h"
#include "shell/ThemePicture.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QResizeEvent>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace pageview {
namespace {

const QString kDefaultTheme = QStringLiteral("默认蓝雅");
const QString kErrorTitle = QStringLiteral("无法载入这个网页");

QWidget* MakePanel(QWidget* parent, bool visible)
{
    auto* panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setVisible(visible);
    return panel;
}

// Theme colours are stored 0x00BBGGRR.
QColor ColourFromTheme(qint32 value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

QByteArray ResourceAppIcon()
{
    QFile file(QStringLiteral(":/res/THEME/APPINSTALL.png"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Every page view shows its theme's one background picture: it is decoded once and shared by all
// of them (one copy, not one per tab). Each view keeps the file's bytes as it read them (they are
// few, and shared too; the decoding is what costs): a picture written over the file is decoded
// again. The last few pictures are kept, so that views that read the file before and after a
// change each share theirs.
struct ThemePicture
{
    QString file;
    QByteArray bytes;
    QPixmap picture; // melted into the panels' colour for `align`
    QString align;
    bool decoded = false;
};

ThemePicture& SharedThemePicture(const QString& file, const QByteArray& bytes)
{
    static std::vector<ThemePicture>* cached = nullptr;
    if (!cached) {
        cached = new std::vector<ThemePicture>;
        // Pictures go before the application that made them.
        qAddPostRoutine([] {
            delete cached;
            cached = nullptr;
        });
    }
    for (ThemePicture& entry : *cached) {
        if (entry.file == file && entry.bytes == bytes)
            return entry;
    }
    constexpr size_t kKept = 3;
    if (cached->size() >= kKept)
        cached->erase(cached->begin());
    cached->push_back(ThemePicture { file, bytes, QPixmap(), QString(), false });
    return cached->back();
}

bool HasOrdinaryFile(const QString& folder)
{
    // Hidden files do not count; Linux has no system attribute.
    return !QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
}

// `name` for a trace line: what draws nothing, ends the line or turns the text around is written
// as its code ("<U+202E>").
QString EscapedName(const QString& name)
{
    QString out;
    for (const char32_t c : name.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            out += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
            break;
        default:
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

// The name under which `root` (Apps/ or Theme/ of the program folder) already holds the app or
// theme `name`: an earlier install may have spelt it in other letters (the store's names were
// once made lower case), composed its accents otherwise or written it in full-width letters, and
// it is the same app (platform::SameInstallName). "" when nothing of that name is there.
QString InstalledSpelling(const QString& root, const QString& name)
{
    const QFileInfo exact(root + name);
    if (exact.exists() || exact.isSymLink())
        return name;
    const QStringList entries
        = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (platform::SameInstallName(entry, name))
            return entry;
    }
    return {};
}

} // namespace

mWN::mWN(shell::Settings& settings, const PageServices& services, std::unique_ptr<PageEngine> engine,
         QWidget* parent, bool startNow)
    : QWidget(parent)
    , m_settings(settings)
    , m_services(services)
    , m_engine(std::move(engine))
{
    Q_ASSERT(m_engine);
    m_picWebZeph = MakePanel(this, true);
    m_picWebZeph->setObjectName(QStringLiteral("PicWebZeph"));
    m_picWebZeph->installEventFilter(this);
    m_picBlank = MakePanel(this, false);
    m_picBlank->setObjectName(QStringLiteral("PicBlank"));
    m_picError = MakePanel(this, false);
    m_picError->setObjectName(QStringLiteral("PicError"));

    QWidget* view = m_engine->Widget();
    view->setParent(m_picWebZeph);
    view->show();
    m_engine->SetClient(this);
    BuildMenus();
    // A new page has no history yet. (Asking the engine now would start a renderer process
    // for the empty page, which the page keeps whatever site it shows later.)
    m_menus->Item(QStringLiteral("MnBack"))->setEnabled(false);
    m_menus->Item(QStringLiteral("MnForward"))->setEnabled(false);
    BuildPointer();

    // The tab on view keeps the keyboard: focus that leaves it goes back into the page,
    // except while a panel of the panel layer is open over the pages.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!old || !isAncestorOf(old) || (now && isAncestorOf(now)))
            return;
        if (!m_navigatedOnce || !m_aFocus || !isVisible() || m_services.PanelVisible())
            return;
        QTimer::singleShot(0, this, [this] {
            if (m_aFocus && isVisible() && !m_services.PanelVisible())
                m_engine->Widget()->setFocus(Qt::OtherFocusReason);
        });
    });

    m_zoomPercent = 100;
    if (startNow)
        m_engine->Navigate(kStartPage);
    m_picError->hide();
    DoZephLoadTheme();
}

void mWN::StartPage()
{
    m_engine->Navigate(kStartPage);
}

mWN::~mWN()
{
    m_engine->SetClient(nullptr);
}

void mWN::ReadProperties(const QVariantMap& bag)
{
    auto read = [&bag](const QString& key, const QVariant& fallback) {
        for (auto it = bag.cbegin(); it != bag.cend(); ++it) {
            if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return fallback;
    };
    bool ok = false;
    const int index = read(QStringLiteral("PageIndex"), 0).toInt(&ok);
    m_pageIndex = ok && index >= -32768 && index <= 32767 ? static_cast<qint16>(index) : 0;
    m_aFocus = read(QStringLiteral("aFocus"), false).toBool();
}

QVariantMap mWN::WriteProperties() const
{
    QVariantMap bag;
    if (m_pageIndex != 0)
        bag.insert(QStringLiteral("PageIndex"), m_pageIndex);
    if (m_aFocus)
        bag.insert(QStringLiteral("aFocus"), m_aFocus);
    return bag;
}

void mWN::setaFocus(bool focus)
{
    m_aFocus = focus;
    if (isVisible())
        m_engine->Widget()->setFocus(Qt::OtherFocusReason);
}

void mWN::OpenUrl(const QString& navUrl)
{
    QString url = navUrl;
    if (url == QLatin1String("gohome"))
        url = m_settings.HomePage;
    if (url.isEmpty() || url == kClosedPage)
        url = kStartPage;
    // The browser itself was asked for a store link: the person typed it or chose a favourite,
    // a kept tab holds it, an app's message names it. Nothing is loaded; the person is asked, as
    // for a store link followed on the maker's page (a page's own way there stays refused).
    if (AskForOpenedStoreLink(url))
        return;
    m_downloadGate.Left();
    m_engine->Navigate(url);
}

bool mWN::AskForOpenedStoreLink(const QString& url)
{
    const StoreLink store = ParseStoreLink(url, MakerSite());
    if (store.kind == StoreLink::Kind::None)
        return false;
    const QString asker = shell::OpenedBy::Current();
    AskStoreLink(store, asker.isEmpty() ? shell::OpenedBy::Browser() : asker, true);
    return true;
}

void mWN::ClosePage()
{
    WithdrawStoreQuestion();
    m_downloadGate.Left();
    m_engine->Discard();
    m_engine->Navigate(QStringLiteral("about:blank"));
}

void mWN::PageGoBack()
{
    m_downloadGate.Left();
    m_engine->GoBack();
}

void mWN::PageGoForward()
{
    m_downloadGate.Left();
    m_engine->GoForward();
}

void mWN::PageRefresh()
{
    m_downloadGate.Left();
    m_engine->Reload();
}

bool mWN::PageStop()
{
    return m_engine->Stop();
}

bool mWN::CanGoBack() const
{
    return m_engine->CanGoBack();
}

bool mWN::CanGoForward() const
{
    return m_engine->CanGoForward();
}

QString mWN::GetUrl()
{
    return m_engine->Location();
}

QString mWN::GetTitle()
{
    return m_engine->Title();
}

void mWN::mPageZoom(qint16 zoom)
{
    m_engine->RunScript(QStringLiteral("document.body.style.zoom='%1%'").arg(zoom));
    m_zoomPercent = zoom;
}

bool mWN::zNoAnimation() const
{
    return !m_picBlank->isHidden() || !m_picError->isHidden();
}

QPixmap mWN::zGetPageScreenshot()
{
    return grab();
}

void mWN::RefreshMe()
{
    update();
}

void mWN::setNoNav()
{
    if (m_engine->Location().isEmpty())
        m_skipStartPanel = true;
}

void mWN::uapplySearchsetting()
{
    m_normalSearchCaption = QStringLiteral("用") + m_settings.SearchName;
    m_selectSearchCaption = QStringLiteral("用") + m_settings.SearchName + QStringLiteral("选择文字");
    m_searchTemplate = m_settings.SearchUrl;
}

void mWN::SetNormalSearchType(const QString& scName, const QString& scUrl)
{
    m_normalSearchCaption = QStringLiteral("用 ") + scName + QStringLiteral(" 搜索");
    m_selectSearchCaption = QStringLiteral("用 ") + scName + QStringLiteral(" 搜索选择文字");
    m_searchTemplate = scUrl;
}

void mWN::ApplyBackColor(const QColor& color)
{
    // Not the page's holder: the page covers it whole, and until the engine has drawn the page
    // (a new tab, held back until its first address, as it slides in) what shows there is an
    // empty page, white as the engine draws one, never a panel's colour.
    for (QWidget* w : {static_cast<QWidget*>(this), m_picBlank, m_picError}) {
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, color);
        w->setPalette(pal);
    }
}

void mWN::DoZephLoadTheme()
{
    const QString theme = m_settings.Theme;
    // By either of its names: the page views draw it as the page form does, white.
    const bool isDefault = shell::IsDefaultTheme(theme);
    // A theme name becomes a folder name: one that could leave the theme folder is never used.
    if (!isDefault && !platform::IsInstallName(theme))
        return;
    const QString file = platform::AppPath() + QStringLiteral("Theme/") +
                         (isDefault ? QStringLiteral("default") : theme) + QStringLiteral("/backpicture.jpg");
    // A theme without a background picture leaves pictures, colours and alignment alone.
    if (QFileInfo(file).isFile()) {
        // Decoded when a panel first shows it: most tabs never show one.
        QFile in;
        m_backPictureFile = file;
        m_backPictureBytes = platform::OpenRegularFile(in, file) ? in.readAll() : QByteArray();
        if (!m_backPictureBytes.isEmpty())
            m_backPictureBytes = SharedThemePicture(file, m_backPictureBytes).bytes;
        m_backPicture = QPixmap();
        m_backPictureDecoded = m_backPictureBytes.isEmpty();
        if (isDefault) {
            ApplyBackColor(Qt::white);
            m_settings.BackPicAlign = QStringLiteral("right");
        } else {
            ApplyBackColor(ColourFromTheme(shell::GetWebPageBackColor(theme)));
            m_settings.BackPicAlign = shell::GetBackPicAlign(theme);
        }
    }
    ApplyPanelBackgrounds();
    DoWebZephResize();
}

QPixmap mWN::BackPicture() const
{
    if (!m_backPictureDecoded) {
        m_backPictureDecoded = true;
        ThemePicture& shared = SharedThemePicture(m_backPictureFile, m_backPictureBytes);
        // Its sides that meet the panel's colour melt into it, as in the page form.
        if (!shared.decoded || shared.align != m_settings.BackPicAlign) {
            shared.decoded = true;
            shared.align = m_settings.BackPicAlign;
            shared.picture = QPixmap::fromImage(
                shell::MeltedThemePicture(QImage::fromData(shared.bytes), shared.align));
        }
        m_backPicture = shared.picture;
    }
    return m_backPicture;
}

void mWN::DoWebZephResize()
{
    const int sw = width();
    const int sh = height();
    QString key = m_pageUrl;
    key.remove(QLatin1Char('/'));
    // The theme store's start page is shown 15 pixels larger so its own scroll bars stay
    // out of sight.
    if (key.toLower().endsWith(QLatin1String("veltrana4theme")))
        m_picWebZeph->setGeometry(0, 0, sw + 15, sh + 15);
    else
        m_picWebZeph->setGeometry(0, 0, sw, sh);
    if (!m_picBlank->isHidden())
        m_picBlank->setGeometry(0, 0, sw, sh);
    if (!m_picError->isHidden())
        m_picError->setGeometry(0, 0, sw, sh);
    LayoutPanels();
    PlaceEngineWidget();
}

void mWN::PlaceEngineWidget()
{
    // The page reaches 2 pixels beyond each edge of its holder, hiding the engine's border.
    m_engine->Widget()->setGeometry(-2, -2, m_picWebZeph->width() + 4, m_picWebZeph->height() + 4);
}

void mWN::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    DoWebZephResize();
}

bool mWN::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picWebZeph && event->type() == QEvent::Resize)
        PlaceEngineWidget();
    return QWidget::eventFilter(watched, event);
}

// --- engine events ---------------------------------------------------------------------------

bool mWN::EngineBeforeNavigate(const QString& url, bool topLevel, bool followedByUser)
{
    const QString lower = url.toLower();
    if (lower == QLatin1String("veltrana://monitor/")) {
        if (m_services.ShowMonitor)
            m_services.ShowMonitor();
        return false;
    }
    if (lower == QLatin1String("veltrana://about/")) {
        if (m_services.ShowAbout)
            m_services.ShowAbout();
        return false;
    }

    // Download and store links are handed on and the page stays as it is: they are not
    // announced as navigations (the address bar would show a page that never comes).
    QString link;
    if (MatchDownloadType(url, &link)) {
        m_downloadLink = link;
        emit ReFileDownload(m_downloadLink);
        return false;
    }

    if (TakeStoreLink(url, followedByUser))
        return false;

    // The person takes the page to another document. A page that moves itself on keeps what was
    // decided of its downloads: it cannot wipe a refusal by loading itself anew.
    if (topLevel && followedByUser)
        m_downloadGate.Left();

    QString reported = url == kClosedPage ? QString() : url;
    reported.remove(QStringLiteral("http://"));
    if (topLevel) {
        // The page the question was asked for is going: the question goes with it.
        WithdrawStoreQuestion();
        emit BeforeNav(reported, m_pageTitle);
    }
    m_picBlank->hide();
    return true;
}

bool mWN::EngineActsOnlyWhenFollowed(const QString& url)
{
    return ParseStoreLink(url, MakerSite()).kind != StoreLink::Kind::None;
}

bool mWN::TakeStoreLink(const QString& url, bool followedByUser)
{
    const StoreLink store = ParseStoreLink(url, MakerSite());
    if (store.kind == StoreLink::Kind::None)
        return false;
    // A store link installs something: it acts only when the user followed it on a page of the
    // maker's site, never when a script or another site goes there by itself (nor is it loaded
    // as a page then). Even then nothing is made, fetched or run before the person says yes.
    if (!followedByUser || !IsMakerPage(m_engine->Location())) {
        m_services.Trace(QStringLiteral("store link not followed on the maker's site: ") + url);
        return true;
    }
    // The page the person followed it on asks: a page of the maker's own site.
    AskStoreLink(store, QStringLiteral("网站 ") + QUrl(m_engine->Location()).host());
    return true;
}

quint64 mWN::s_storeTickets = 0;

void mWN::AskStoreLink(const StoreLink& store, const QString& asker, bool opened)
{
    const bool theme = store.kind == StoreLink::Kind::Theme;
    if (!store.nameOk) {
        // The name is shown only in the trace, with what could turn the text around escaped.
        m_services.Trace((theme ? QStringLiteral("refused theme name: ") : QStringLiteral("refused app name: "))
                         + EscapedName(store.name));
        emit StoreLinkRefused();
        return;
    }
    if (theme) {
        // Nothing to fetch or run: the default theme, or one already in place, is applied at once.
        const QString installed = InstalledSpelling(platform::AppPath() + QStringLiteral("Theme/"), store.name);
        if (store.name == kDefaultTheme
            || (!installed.isEmpty() && HasOrdinaryFile(platform::AppPath() + QStringLiteral("Theme/") + installed))) {
            ApplyTheme(store.name == kDefaultTheme ? store.name : installed);
            return;
        }
    } else if (const QString installed = InstalledSpelling(platform::AppPath() + QStringLiteral("Apps/"), store.name);
               !installed.isEmpty()) {
        emit AppInstallError(installed);
        return;
    }
    if (m_storeAsk.ticket != 0) {
        m_services.Trace(QStringLiteral("store question already open: ") + store.name);
        return;
    }
    m_storeAsk.ticket = ++s_storeTickets;
    m_storeAsk.link = store;
    m_storeAsk.opened = opened;
    m_services.Trace(QStringLiteral("store question: %1 %2 from %3").arg(theme ? QStringLiteral("theme") : QStringLiteral("app"), store.name, asker));
    emit StoreInstallAsked(m_storeAsk.ticket, theme, store.name, asker);
}

void mWN::AnswerStoreQuestion(quint64 ticket, bool install)
{
    if (ticket == 0 || ticket != m_storeAsk.ticket)
        return;
    const StoreAsk asked = std::exchange(m_storeAsk, StoreAsk());
    const StoreLink& link = asked.link;
    m_services.Trace(QStringLiteral("store question answered: %1 %2").arg(install ? QStringLiteral("install") : QStringLiteral("cancel"), link.name));
    if (asked.opened) {
        // The store link was never loaded: the tab shows what it showed before, and a tab that
        // had shown nothing yet gets its start page.
        if (!m_navigatedOnce) {
            m_skipStartPanel = false;
            m_engine->Navigate(kStartPage);
        }
        else
            emit RePageUrlAndTitle(m_engine->Location(), m_pageTitle);
    }
    if (!install)
        return;
    if (link.kind == StoreLink::Kind::App)
        HandleAppStoreLink(link.name, link.installerUrl);
    else
        HandleThemeStoreLink(link.name, link.installerUrl);
}

void mWN::WithdrawStoreQuestion()
{
    if (m_storeAsk.ticket == 0)
        return;
    const quint64 ticket = std::exchange(m_storeAsk, StoreAsk()).ticket;
    m_services.Trace(QStringLiteral("store question withdrawn"));
    emit StoreQuestionWithdrawn(ticket);
}

void mWN::HandleAppStoreLink(const QString& name, const QString& installerUrl)
{
    const QString apps = platform::AppPath() + QStringLiteral("Apps/");
    const QString folder = apps + name;
    // Put in place meanwhile, under this name or another spelling of it.
    if (const QString installed = InstalledSpelling(apps, name); !installed.isEmpty()) {
        emit AppInstallError(installed);
        return;
    }
    if (!QDir().mkpath(apps) || !QDir(apps).mkdir(name)) {
        emit AppInstallError(name);
        return;
    }
    const QByteArray icon = m_services.AppInstallIcon ? m_services.AppInstallIcon() : ResourceAppIcon();
    QSaveFile out(folder + QStringLiteral("/App_Icon.png"));
    if (icon.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(icon) != icon.size() || !out.commit()) {
        emit AppInstallError(name);
        return;
    }
    if (m_services.LoadAppData)
        m_services.LoadAppData();
    // The browser runs the installer only for a request it was told of here, once.
    if (m_services.InstallRequested)
        m_services.InstallRequested(false, installerUrl, folder, this);
    m_services.Send(AppInstallRequest(installerUrl, folder));
}

void mWN::ApplyTheme(const QString& name)
{
    m_settings.Theme = name;
    emit ThemeChange(name);
    if (m_services.DoLoadTheme)
        m_services.DoLoadTheme();
    if (m_services.ShowMessageBox)
        m_services.ShowMessageBox(QStringLiteral("更换主题"), QStringLiteral("新的主题已经应用，尽情享受新的主题吧。"));
}

void mWN::HandleThemeStoreLink(const QString& name, const QString& installerUrl)
{
    const QString themes = platform::AppPath() + QStringLiteral("Theme/");
    const QString folder = themes + name;
    // Put in place meanwhile (a theme the person was asked about may have come by another way).
    if (const QString installed = InstalledSpelling(themes, name);
        !installed.isEmpty() && HasOrdinaryFile(themes + installed)) {
        ApplyTheme(installed);
        return;
    }
    m_settings.Theme = name;
    emit ThemeChange(name);
    if (!QDir().mkpath(folder))
        return;
    if (m_services.InstallRequested)
        m_services.InstallRequested(true, installerUrl, folder, this);
    m_services.Send(ThemeDownloadRequest(installerUrl, folder));
}

void mWN::EngineNavigateComplete(const QString&)
{
    m_navigatedOnce = true;
}

void mWN::UpdateHistoryItems()
{
    // The page menu's back and forward follow the page's own history.
    m_menus->Item(QStringLiteral("MnBack"))->setEnabled(m_engine->CanGoBack());
    m_menus->Item(QStringLiteral("MnForward"))->setEnabled(m_engine->CanGoForward());
}

void mWN::EngineDocumentComplete(const QString& url)
{
    DocumentCompleted(url, false);
}

void mWN::EngineErrorPageComplete(const QString& failedUrl)
{
    DocumentCompleted(failedUrl, true);
}

void mWN::DocumentCompleted(const QString& address, bool errorPage)
{
    m_engine->RunScript(QStringLiteral("document.body.style.zoom='%1%'").arg(m_zoomPercent));
    m_pageUrl = address;
    const QString lower = address.toLower();
    if (lower == QLatin1String("about:blank")) {
        m_pageTitle = QStringLiteral("空白页");
        m_pageUrl.clear();
    } else if (lower == kStartPage || lower == kClosedPage) {
        m_pageTitle = QStringLiteral("起始页");
        m_pageUrl.clear();
        if (!m_skipStartPanel)
            ShowStartPanel();
        m_skipStartPanel = false;
        LoadQl();
    } else {
        m_picBlank->hide();
        // The start panel was skipped for the address this tab opened with; a start page that
        // comes later (privacy mode's end, say) shows it again.
        m_skipStartPanel = false;
    }

    if (errorPage) {
        m_pageTitle = kErrorTitle;
        ShowErrorPanel(ErrorPanel::Cause::LoadFailed);
    } else {
        m_picError->hide();
    }
    if (!m_picBlank->isHidden())
        m_picBlank->raise();

    if (lower != kClosedPage && !address.startsWith(QLatin1String("javascript")))
        emit RePageUrlAndTitle(address, m_pageTitle);
    if (m_pageUrl.endsWith(QLatin1String("/#")))
        m_pageUrl.remove(QStringLiteral("/#"));
    emit RePageNavProgress(QStringLiteral("finish"), 1.0f);
    DoWebZephResize();
}

void mWN::EngineNavigateError(const QString&)
{
    emit RePageNavProgress(QStringLiteral("error"), -1.0f);
    ShowErrorPanel(ErrorPanel::Cause::LoadFailed);
    m_picError->setGeometry(0, 0, width(), height());
    DoWebZephResize();
}

void mWN::EngineRendererGone(bool wasLoading)
{
    // The start panel covers the page whole; the next address it opens loads afresh.
    if (!m_picBlank->isHidden())
        return;
    // A panel already shown (a failed load, a repair under way) says enough and reloads alike.
    if (m_picError->isHidden()) {
        ShowErrorPanel(ErrorPanel::Cause::RendererGone);
        m_picError->setGeometry(0, 0, width(), height());
        DoWebZephResize();
    }
    // The page keeps its address and title: the tab still says which page it was.
    if (wasLoading)
        emit RePageNavProgress(QStringLiteral("finish"), 1.0f);
}

void mWN::EngineProgressChange(int progress, int progressMax)
{
    const double ratio = static_cast<double>(progress) / static_cast<double>(progressMax);
    // A maximum of 0 gives infinity or NaN, which fails both tests.
    if (ratio >= 0.0 && ratio <= 1.0)
        emit RePageNavProgress(QStringLiteral("loading"), static_cast<float>(ratio));
}

void mWN::EngineTitleChange(const QString& text)
{
    QString title = text;
    if (title.contains(QStringLiteral("无法找到")) || title.contains(QStringLiteral("无法显示")))
        title = kErrorTitle;
    title.remove(QStringLiteral("Internet Explorer"));
    emit QuickPageTitleChange(title);
    m_pageTitle = title;
}

void mWN::EngineStatusTextChange(const QString& text)
{
    const QString head = text.left(4).toLower();
    m_hoverLink = head == QLatin1String("http") || head == QLatin1String("file") ? text : QString();
}

void mWN::EngineNewWindow(const QString& url, bool userInitiated)
{
    QString link;
    if (MatchDownloadType(url, &link)) {
        m_downloadLink = link;
        emit ReFileDownload(m_downloadLink);
        return;
    }
    if (url.isEmpty() || url == QLatin1String("http:///"))
        return;
    // A store link that opens a window of its own is taken here, as in the page itself.
    if (TakeStoreLink(url, userInitiated))
        return;
    if (userInitiated)
        emit NewPage(url, QStringLiteral("tab"), m_zoomPercent);
    else
        emit NewPage2(url);
}

void mWN::EngineDownloadRequested(const QString& url)
{
    // The engine met a file outside the extension list; it goes to our download manager too,
    // rather than nowhere.
    m_downloadLink = url;
    emit ReFileDownload(url);
}

} // namespace pageview
