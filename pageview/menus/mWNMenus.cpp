// The page view's own context menus and the page commands behind them.
#include "pageview/mWN.h"

#include "pageview/PrivateFiles.h"
#include "pageview/find/PageFind.h"
#include "platform/AppPath.h"
#include "platform/FolderIdentity.h"
#include "shell/OutsideAddresses.h"
#include "shell/UrlEncode.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QUrl>

namespace pageview {
namespace {

// Whether writing `file` would put it into the program folder or a folder below it, by any road:
// the folder it is written in (the nearest one there is, when the rest is still to be made) and,
// for a link, the folder of what the link leads to.
bool LandsInProgramFolder(const QString& file)
{
    const QFileInfo info(file);
    QString folder = info.absolutePath();
    while (!QFileInfo(folder).isDir() && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    if (platform::IsInProgramFolder(folder))
        return true;
    return info.isSymLink() && platform::IsInProgramFolder(QFileInfo(info.symLinkTarget()).absolutePath());
}

const QString kProgramFolderRefused = QStringLiteral("不能保存到浏览器的程序文件夹，请选择其他文件夹。");

// A text as a script literal.
QString ScriptString(const QString& text)
{
    QString json = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return json.mid(1, json.size() - 2);
}

QString InsertTextScript(const QString& text)
{
    return QStringLiteral("document.execCommand('insertText',false,%1)").arg(ScriptString(text));
}

// The translation service's seed script, asked for afresh each time (the time keeps caches
// out): "/web2/seed.js" on the service's address from the outside-address table. Empty when
// the table names no service.
QString TranslateSeedAddress(qint64 msecs)
{
    QString service = shell::OutsideAddress("translate").trimmed();
    while (service.endsWith(QLatin1Char('/')))
        service.chop(1);
    if (service.isEmpty())
        return QString();
    if (!service.contains(QLatin1String("://")))
        service.prepend(QLatin1String("https://"));
    return service + QStringLiteral("/web2/seed.js?") + QString::number(msecs);
}

// The largest source view source fetches (8 MiB); a larger one opens nothing.
constexpr qint64 kSourceLimitBytes = 8 * 1024 * 1024;

// How long "下载图片..." waits for the page's picture to reach the clipboard.
constexpr int kPictureWaitMs = 5000;

bool IsTextField(const QString& tag)
{
    const QString lower = tag.toLower();
    return lower == QLatin1String("input") || lower == QLatin1String("textarea");
}

} // namespace

void mWN::BuildMenus()
{
    m_menus = new PageMenus(this);
    auto on = [this](const char* name, auto&& command) {
        connect(m_menus->Item(QLatin1String(name)), &QAction::triggered, this, command);
    };
    on("MnBack", [this] { m_engine->GoBack(); });
    on("MnForward", [this] { m_engine->GoForward(); });
    on("MnRefresh", [this] { m_engine->Reload(); });
    on("MnSaveAs", [this] { mSavePage(); });
    on("MnAddFav", [this] { emit AddFavorite(m_pageTitle, m_pageUrl); });
    on("MnPrintPage", [this] { mPrintPage(); });
    on("MnTranslate", [this] {
        emit TranslatePage(m_pageUrl);
        // The translation service's seed script translates the page in place.
        const QString source = TranslateSeedAddress(QDateTime::currentMSecsSinceEpoch());
        if (source.isEmpty())
            return;
        m_engine->RunScript(QStringLiteral("(function(){var e=document.createElement('script');"
                                           "e.id='outfox_seed_js';e.charset='utf-8';e.src=%1;"
                                           "document.body.appendChild(e);})()")
                                .arg(ScriptString(source)));
    });
    on("MnViewCode", [this] { mShowPagecode(); });
    on("MnProperty", [this] { emit PageProperty(m_pageUrl, m_pageTitle); });

    on("MnCopy", [this] { CopySelection(); });
    on("MnUseNormalSearch", [this] { SearchSelection(); });
    on("MnOpenUrl", [this] { emit NewPage(m_context.selectedText, QStringLiteral("tab"), m_zoomPercent); });

    on("MnPageCut", [this] {
        CopySelection();
        if (IsTextField(m_context.activeTag) || m_context.editable)
            m_engine->RunScript(QStringLiteral("document.execCommand('delete')"));
    });
    on("MnPageCopy", [this] { CopySelection(); });
    on("MnPagePrint", [this] { m_engine->RunScript(InsertTextScript(QApplication::clipboard()->text())); });
    on("MnSearchSelectText", [this] { SearchSelection(); });
    connect(m_menus, &PageMenus::PasteEntry, this, [this](int index) {
        if (index < 0)
            m_copyHistory.Clear();
        else if (index < m_copyHistory.Entries().size())
            m_engine->RunScript(InsertTextScript(m_copyHistory.Entries().at(index)));
    });

    auto openLink = [this](const QString& type) { emit NewPage(MenuLink(), type, m_zoomPercent); };
    on("MnNewWin", [openLink] { openLink(QStringLiteral("win")); });
    on("MnNewTab", [openLink] { openLink(QStringLiteral("tab")); });
    on("MnOpenPictureLinkWin", [openLink] { openLink(QStringLiteral("win")); });
    on("MnOpenPictureLinkTab", [openLink] { openLink(QStringLiteral("tab")); });
    on("MnLinkSave", [this] { EmitMenuDownload(MenuLink()); });
    on("MnLinkCopy", [this] {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(MenuLink());
    });
    on("MnCopySelectLink", [this] { CopySelection(); });
    on("mnCopyPicture", [this] { CopyPicture(false); });
    on("MnSavePicture", [this] { CopyPicture(true); });
    on("MnCopyPicSelectText", [this] { CopySelection(); });
}

QString mWN::MenuLink() const
{
    // The pointer leaves the link for the menu, which clears the hover link: the link of the
    // right click is the one the menu acts on.
    return m_context.linkUrl.isEmpty() ? m_hoverLink : m_context.linkUrl;
}

void mWN::EngineContextMenu(const ContextRequest& request)
{
    m_context = request;
    // Here the engine asks on the press; the menu waits for the release, so that a gesture
    // started in between keeps it away.
    if (m_rightDown) {
        m_contextPending = true;
        return;
    }
    ShowContextMenu();
}

void mWN::ShowContextMenu()
{
    m_contextPending = false;
    const MenuChoice choice = ChooseMenu(m_context, m_gestureActive);
    if (choice == MenuChoice::TextBox || choice == MenuChoice::Selection) {
        uapplySearchsetting();
        m_menus->Item(QStringLiteral("MnUseNormalSearch"))->setText(m_normalSearchCaption);
        m_menus->Item(QStringLiteral("MnSearchSelectText"))->setText(m_selectSearchCaption);
    }
    // The page menu's back and forward follow the page's history as it is now. (Asked only
    // here: asking a page that has no document yet starts a renderer process just for it.)
    UpdateHistoryItems();
    if (QMenu* menu = m_menus->Menu(choice)) {
        m_menus->Prepare(choice, m_context, !MenuLink().isEmpty(), m_copyHistory.Entries());
        if (m_openMenu)
            m_openMenu->close();
        m_openMenu = menu;
        menu->popup(PointerPosition ? PointerPosition() : QCursor::pos());
        if (choice == MenuChoice::Picture)
            return;
    }
    emit PageMouseDown(2);
}

void mWN::AddCopyConfig(const QString& Text)
{
    m_copyHistory.Add(Text);
}

void mWN::CopySelection()
{
    QString text = m_engine->SelectedText();
    if (text.isEmpty())
        text = m_context.selectedText;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    AddCopyConfig(text);
}

void mWN::SearchSelection()
{
    QString text = m_engine->SelectedText();
    if (text.isEmpty())
        text = m_context.selectedText;
    emit NewPage(shell::FillSearchTemplate(m_searchTemplate, text), QStringLiteral("tab"), m_zoomPercent);
}

void mWN::CopyPicture(bool forDownload)
{
    if (forDownload) {
        // The picture reaches the clipboard a moment later; the download dialog takes it there.
        // The wait ends with the first picture or after a few seconds: a picture the page could
        // not copy must not leave it waiting for whatever is copied later, in any program.
        DropPictureHook();
        QClipboard* clipboard = QApplication::clipboard();
        QElapsedTimer since;
        since.start();
        m_pictureHook = connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard, since] {
            if (since.hasExpired(kPictureWaitMs)) {
                DropPictureHook();
                return;
            }
            const QImage picture = clipboard->image();
            if (picture.isNull())
                return;
            DropPictureHook();
            if (m_services.KeepCopiedPicture)
                m_services.KeepCopiedPicture(picture);
            EmitMenuDownload(QStringLiteral("picdownload"));
        });
        if (!m_pictureHookEnd) {
            m_pictureHookEnd = new QTimer(this);
            m_pictureHookEnd->setSingleShot(true);
            connect(m_pictureHookEnd, &QTimer::timeout, this, [this] { DropPictureHook(); });
        }
        m_pictureHookEnd->start(kPictureWaitMs);
    } else {
        // A plain copy's picture is no picture to save.
        DropPictureHook();
    }
    m_engine->Edit(EditCommand::CopyImage);
}

void mWN::DropPictureHook()
{
    disconnect(m_pictureHook);
    m_pictureHook = {};
    if (m_pictureHookEnd)
        m_pictureHookEnd->stop();
}

void mWN::mPrintPage()
{
    // With a printer, the system's print dialog; without one, the print goes into a PDF file.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get(), this);
        dialog.setWindowTitle(QStringLiteral("打印"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The dialog may print to a file: never one in the program folder.
        if (!printer->outputFileName().isEmpty()
            && RefusedInProgramFolder(QStringLiteral("打印"), printer->outputFileName(), [this] { mPrintPage(); }))
            return;
        // The printer lives until the engine has finished with it.
        m_engine->Print(printer.get(), [printer](bool) {});
        return;
    }
    QString suggested = m_pageTitle.isEmpty() ? QStringLiteral("page") : m_pageTitle;
    suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString file = m_services.ChooseSaveFile
                             ? m_services.ChooseSaveFile(QStringLiteral("打印"), suggested + QStringLiteral(".pdf"))
                             : QFileDialog::getSaveFileName(this, QStringLiteral("打印"),
                                                            QDir::home().filePath(suggested + QStringLiteral(".pdf")),
                                                            QStringLiteral("PDF (*.pdf)"));
    if (!file.isEmpty() && !RefusedInProgramFolder(QStringLiteral("打印"), file, [this] { mPrintPage(); }))
        m_engine->PrintToPdf(file, nullptr);
}

void mWN::mSavePage()
{
    QString suggested = m_pageTitle.isEmpty() ? QStringLiteral("page") : m_pageTitle;
    suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString file = m_services.ChooseSaveFile
                             ? m_services.ChooseSaveFile(QStringLiteral("保存网页"), suggested + QStringLiteral(".html"))
                             : QFileDialog::getSaveFileName(this, QStringLiteral("保存网页"),
                                                            QDir::home().filePath(suggested + QStringLiteral(".html")),
                                                            QStringLiteral("网页 (*.html *.htm)"));
    if (!file.isEmpty() && !RefusedInProgramFolder(QStringLiteral("保存网页"), file, [this] { mSavePage(); }))
        m_engine->SavePage(file);
}

bool mWN::RefusedInProgramFolder(const QString& title, const QString& file, std::function<void()> again)
{
    // Whatever lands in the program folder is the program's own (Qt loads every file of its
    // plugin folders, whatever its name): a page or its print is never written there, as no
    // download is.
    if (!LandsInProgramFolder(file))
        return false;
    m_services.Trace(QStringLiteral("refused in the program folder: ") + file);
    if (m_services.ShowMessageBoxThen) {
        // As the new-download box waits for another folder, the dialog comes back for one.
        QPointer<mWN> self(this);
        m_services.ShowMessageBoxThen(title, kProgramFolderRefused, [self, again] {
            if (self)
                again();
        });
    } else if (m_services.ShowMessageBox) {
        m_services.ShowMessageBox(title, kProgramFolderRefused);
    }
    return true;
}

void mWN::mShowPagecode()
{
    mViewCode();
    emit ViewCode(m_pageUrl);
}

void mWN::mViewCode()
{
    // A private page's source is kept only in the private folder, which goes with privacy mode.
    const QString name = QStringLiteral("ViewCode.txt");
    const QString file = m_engine->IsPrivate() ? PrivateFile(name) : platform::AppPath() + name;
    // An earlier page's source must never pass for this one's.
    if (!file.isEmpty())
        QFile::remove(file);
    if (file.isEmpty() || m_pageUrl.isEmpty() || !QUrl::fromUserInput(m_pageUrl).isValid())
        return;
    // Fetched as the page itself was, with its cookies; a source beyond the limit opens nothing.
    const qint16 zoom = m_zoomPercent;
    QPointer<mWN> self(this);
    m_engine->FetchSource(m_pageUrl, file, kSourceLimitBytes, [self, file, zoom](bool ok) {
        if (self && ok)
            emit self->NewPage(file, QStringLiteral("tab"), zoom);
    });
}

void mWN::mFindText(const QString& fSearchText)
{
    FindTextInPage(*m_engine, fSearchText);
    m_lastFindText = fSearchText;
}

void mWN::EmitMenuDownload(const QString& url)
{
    m_downloadByMenu = true;
    emit ReFileDownload(url);
    m_downloadByMenu = false;
}

} // namespace pageview
