#pragma once

// The layer over its stand-in host with the download card's outside services recorded: the
// requests for the manager, the desktop opener, the folder picker and the accepted folders.

#include "companions/common/DownloadReports.h"
#include "controls/textbox/mTextBox.h"
#include "lists/download/jDwnList.h"
#include "panels/layer/DownloadPanel.h"
#include "panels/layer/NewDownloadCard.h"
#include "panels/layer/tests/LayerFixture.h"

#include "BrowserStandIn.h" // readable texts in failure messages

#include <QMenu>
#include <QTemporaryDir>

namespace panels::test {

class DownloadsTest : public LayerTest
{
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        target = folder.path() + QLatin1Char('/');
        QObject::connect(
            layer, &nMenu::DwnSendToManager, host.get(), [this](const QString& t) { sent << t; });
        QObject::connect(
            layer, &nMenu::DownloadPathAccepted, host.get(), [this](const QString& f) { accepted << f; });
        QObject::connect(layer, &nMenu::DwnHide, host.get(), [this] { host->log << "DwnHide"; });
        QObject::connect(layer, &nMenu::DwnFinish, host.get(),
            [this](const QString& n, const QString& p) { host->log << "DwnFinish(" + n + "," + p + ")"; });
        layer->Downloads().SetDwnOpener([this](const QString& p) { opened << p; });
        layer->NewDownload().SetDwnFolderPicker([this](QWidget*, const QString& prompt) {
            prompts << prompt;
            return pickerAnswer;
        });
    }

    // Long enough for any opening or closing ladder (and the message box's veil) to end.
    void Settle() { Advance(1200); }

    // The dialog for `url`, confirmed with its proposed name (or `name`), faded out: the item is
    // made, the request sent and the panel opened.
    void Download(const QString& url, const QString& name = QString())
    {
        layer->aShowNewDw(Picture(), url, target);
        Settle();
        if (!name.isNull())
            NameBox()->SetText(name);
        Press("Ndw_Start");
        Settle();
    }

    controls::mTextBox* NameBox()
    {
        return qobject_cast<controls::mTextBox*>(layer->Control("Ndw_FileName"));
    }
    lists::jDwnList* Item(int i) { return layer->Downloads().DwnItem(i); }
    QAction* MenuAction(QMenu* menu, const char* name)
    {
        return menu->findChild<QAction*>(QLatin1String(name));
    }

    static QString Progress(const QString& id, int pgs, qint64 size = 4096)
    {
        return companions::DownloadReports::Progress(Back, id, pgs, 20480, size);
    }
    static QString Failed(const QString& id, int pgs)
    {
        return companions::DownloadReports::Failure(Back, id, pgs, 4096);
    }
    static QString Success(const QString& id, const QString& path)
    {
        return companions::DownloadReports::Success(Back, id, 4096, path);
    }
    // A resume names the row's file and folder too (a new worker may take it).
    static QString Request(const QString& id, const QString& url, const QString& type, const QString& name = {},
        const QString& folder = {})
    {
        const QString t = QStringLiteral("\\\\\\");
        return "veltranadownload://ID=" + id + t + "URL=" + url + t + "TYPE=" + type + t
            + (type == "continue" ? "NAME=" + name + t + "PATH=" + folder + t : QString());
    }

    inline static const QString Back = QStringLiteral("veltranadownloaderback://");
    QTemporaryDir folder;
    QString target;
    QStringList sent;
    QStringList accepted;
    QStringList opened;
    QStringList prompts;
    QString pickerAnswer;
};

} // namespace panels::test
