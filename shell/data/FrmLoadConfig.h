#pragma once

#include "platform/MidnightTimer.h"
#include "shell/data/BrowsingData.h"
#include "shell/data/RunningApps.h"

#include <QImage>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QListView;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;

namespace platform {
class Trace;
}

namespace shell {

// The configuration form "加载数据": hidden during normal use, it owns the browsing-data
// tables and the running-app list, and shows them (with the trace box) as the data window
// when "veltrana://monitor/" is opened. The tables themselves are GUI-free (BrowsingData,
// RunningApps); the form only shows them and forwards its buttons and menu.
//
// Other parts of the browser that live as long as the form (the message endpoint, for one)
// can be handed to it with Host(), which makes the form their owner.
class FrmLoadConfig : public QWidget
{
    Q_OBJECT
public:
    // Makes the window's parts on its first show.
    void setVisible(bool visible) override;
    // Loads the favourites, the history and the quick links, in that order, unless loadFiles
    // is false, and starts TimAppLst.
    explicit FrmLoadConfig(platform::Trace& trace, QWidget* parent = nullptr, bool loadFiles = true);
    ~FrmLoadConfig() override;

    BrowsingData& Data() { return *m_data; }
    RunningApps& Apps() { return *m_apps; }
    // The wait for midnight after which today's history lists start empty.
    platform::MidnightTimer& NewDay() { return m_newDay; }
    platform::Trace& TraceBox() { return m_trace; }

    template <typename T> T* Host(std::unique_ptr<T> object)
    {
        object->setParent(this);
        return object.release();
    }

    // ---- the form's operations, as the rest of the browser calls them
    qint16 AddHistory(const QString& title, const QString& url) { return m_data->AddHistory(title, url); }
    qint16 AddFavorites(const QString& name, const QString& url) { return m_data->AddFavorites(name, url); }
    void LoadQlPic(const QString& message) { m_data->LoadQlPic(message); }
    void ALoadFavFile() { m_data->ALoadFavFile(); }
    bool ASaveFavFile() { return m_data->ASaveFavFile(); }
    void HLoadHisFile() { m_data->HLoadHisFile(); }
    bool HSaveHisFile() { return m_data->HSaveHisFile(); }
    void QLoadQlmFile() { m_data->QLoadQlmFile(); }
    bool QSaveQlmFile() { return m_data->QSaveQlmFile(); }
    bool WritePageTitles(const QStringList& titles) { return m_data->WritePageTitles(titles); }
    void AddDebugLine(const QString& line);
    QStringList LstAppRun() const { return m_apps->LstAppRun(); }

    // Where the form's rules look outside itself.
    void SetPrivacyMode(BrowsingData::Flag privacyMode) { m_data->SetPrivacyMode(std::move(privacyMode)); }
    // The about box's update label text.
    void SetUpdateLabel(std::function<QString()> label) { m_updateLabel = std::move(label); }
    // Sends a message to the manager.
    void SetSendToManager(std::function<void(const QString&)> send) { m_sendToManager = std::move(send); }

    // A picture and its tool-tip text parked here by the new-download dialog.
    QImage ImgCopy;
    QString ImgCopyToolTip;

    // ---- data window
    // Shows the form at the top-left corner of the screen.
    void ShowMonitor();
    void mButton1_Click();
    void mButton2_Click();

    // ---- closed pages: pop-up menu "最近关闭", one item per closed page
    QMenu& MnClose() { return *m_mnClose; }
    // Fills the menu from LstClose, item i captioned with closed page i's title.
    void LoadCloseMenu();
    void PopupCloseMenu(const QPoint& globalPos);
    void MnCloseLst_Click(int i);

Q_SIGNALS:
    // The closed-page menu chose this address.
    void OpenUrlRequested(const QString& url);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct ListView
    {
        QStringListModel* model;
        std::function<QStringList()> items;
    };

    void BuildWindow();
    QListView* AddList(std::function<QStringList()> items, const QString& name);
    void ScheduleRefresh();
    void RefreshViews();

    platform::Trace& m_trace;
    std::unique_ptr<BrowsingData> m_data;
    std::unique_ptr<RunningApps> m_apps;
    platform::MidnightTimer m_newDay;
    std::unique_ptr<QMenu> m_mnClose;
    std::vector<ListView> m_views;
    QPlainTextEdit* m_txBug = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    bool m_refreshPending = false;
    std::function<QString()> m_updateLabel;
    std::function<void(const QString&)> m_sendToManager;
};

} // namespace shell
