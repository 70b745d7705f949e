// The download panel's items: the manager's reports, the requests their buttons send, their files
// and folders, and the downloads the new-download dialog adds.

#include "panels/layer/DownloadPanel.h"

#include "lists/download/jDwnList.h"
#include "panels/layer/nMenu.h"
#include "platform/dde/MessageFields.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace panels {

using lists::jDwnList;

namespace {

const QString kTerminator = platform::dde::FieldTerminator;

// True when `path` is a file that lies directly in `folder`, links followed: a report that names
// any other file (or a link out of the folder) opens nothing.
bool FileInFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QFileInfo file(path);
    const QString real = file.canonicalFilePath();
    const QString home = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && !home.isEmpty() && QFileInfo(real).isFile() && QFileInfo(real).absolutePath() == home;
}

} // namespace

// ---- reports and the exit check ----------------------------------------------------------------

void DownloadPanel::Report(const QString& message)
{
    EnsureBuilt();
    // Read at field boundaries only: an address that carries "ID=" names no item.
    const QString id = platform::dde::MessageField(message, QStringLiteral("ID"));
    if (id.isEmpty() || !m_dwnHasItems)
        return;
    for (jDwnList* item : m_dwnItems) {
        if (item->DwnId() == id) {
            item->SetDwnMessage(message);
            return;
        }
    }
}

QString DownloadPanel::Busy() const
{
    EnsureBuilt();
    if (m_dwnHasItems)
        for (const jDwnList* item : m_dwnItems)
            if (item->GetDwnType() == QLatin1String("d"))
                return QStringLiteral("d");
    return QStringLiteral("s");
}

// ---- a new download ----------------------------------------------------------------------------

QString DownloadPanel::AddDownload(const QString& name, const QString& address, const QString& folder)
{
    jDwnList* item = nullptr;
    if (!m_dwnHasItems) {
        item = m_dwnItems.front();
    } else {
        for (const jDwnList* existing : m_dwnItems)
            if (existing->URL() == address)
                return QString();
        item = NewItem();
    }
    // IDs are never reused in one run: the manager still knows every ID it has started.
    const QString id = QString::number(m_dwnNextId++);
    m_dwnHasItems = true;
    item->setDwnId(id);
    item->setCaption(name);
    item->setURL(address);
    item->setgFilePath(folder);
    // Shown as running at once (pause button, busy for the exit check) without a request of its
    // own: the dialog's start request is the one that goes out.
    item->blockSignals(true);
    item->DoStartDwn();
    item->blockSignals(false);
    Restack();
    item->setVisible(true);
    return id;
}

// ---- item commands -----------------------------------------------------------------------------

void DownloadPanel::Request(int index, const QString& type)
{
    const jDwnList* item = DwnItem(index);
    if (!item || !m_dwnHasItems)
        return;
    QString text = QStringLiteral("veltranadownload://ID=") + item->DwnId() + kTerminator
        + QStringLiteral("URL=") + item->URL() + kTerminator + QStringLiteral("TYPE=") + type + kTerminator;
    // A resume may reach a worker of its own (the start's has ended): it carries the row's name
    // and folder, the folder last so that readers of the older form find their fields as before.
    // A name the worker chose is no name of the row's: the resuming worker chooses again, from
    // the answer that carries the file.
    if (type == QLatin1String("continue")) {
        const QString name = item->Record().ReportedName().isEmpty() ? item->Caption() : QString();
        text += QStringLiteral("NAME=") + name + kTerminator + QStringLiteral("PATH=") + item->gFilePath()
            + kTerminator;
    }
    emit Layer().DwnSendToManager(text);
}

void DownloadPanel::Remove(int index)
{
    if (index < 0 || index >= int(m_dwnItems.size()) || !m_dwnHasItems)
        return;
    jDwnList* gone = m_dwnItems[size_t(index)];
    // The item goes with everything it shows; the items below close up under the one above.
    m_dwnItems.erase(m_dwnItems.begin() + index);
    Unregister(gone);
    gone->hide();
    gone->deleteLater(); // its own click handler is still running
    if (m_dwnItems.empty()) {
        // The last download went: a fresh template takes element 0.
        jDwnList* first = NewItem();
        first->setCaption(TemplateCaption());
        first->setDwnId(QString());
        first->setgFilePath(QString());
        first->setVisible(false);
        m_dwnHasItems = false;
        Control(QStringLiteral("Dwn_Line"))->setVisible(false);
    }
    Rename();
    if (m_dwnMenuIndex >= int(m_dwnItems.size()))
        m_dwnMenuIndex = int(m_dwnItems.size()) - 1;
    Restack();
}

QString DownloadPanel::FilePath(int index) const
{
    const jDwnList* item = DwnItem(index);
    if (!item)
        return QString();
    QString folder = item->gFilePath();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString path = item->SavedFilePath().isEmpty() ? folder + item->Caption() : item->SavedFilePath();
    return FileInFolder(path, folder) ? path : QString();
}

void DownloadPanel::DwnOpenFinished(const QString& name, const QString& folder)
{
    EnsureBuilt();
    if (name.isEmpty() || folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(name);
    if (FileInFolder(path, folder))
        Open(path);
}

void DownloadPanel::Open(const QString& path)
{
    if (m_dwnOpener && !path.isEmpty())
        m_dwnOpener(path);
}

} // namespace panels
