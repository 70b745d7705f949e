#pragma once

// The download panel: the list of downloads with their commands and menu. Its items live as long
// as the browser runs, shown or not: the manager's reports reach them either way.

#include "panels/layer/LayerCard.h"

#include <QString>
#include <functional>
#include <vector>

class QEvent;
class QMenu;
class QPixmap;
class QTimer;

namespace lists {
class jDwnList;
}

namespace panels {

class DownloadPanel final : public LayerCard
{
public:
    explicit DownloadPanel(nMenu& layer);
    void Build() override;
    bool LeavesPageInUse() const override { return true; }
    void Wheel(bool up) override;

    // The desktop's opener (a file or a folder; a path that does not exist opens nothing). The
    // host may replace it; tests do.
    using DwnOpener = std::function<void(const QString& path)>;
    void SetDwnOpener(DwnOpener opener) { m_dwnOpener = std::move(opener); }
    // Opens the finished download `name` in `folder` (the download-finished notice's "打开")
    // with the desktop's opener; a name that is no file directly in that folder opens nothing.
    void DwnOpenFinished(const QString& name, const QString& folder);

    // Opens the panel over `picture` (the layer's aShowDownload).
    void Show(const QPixmap& picture);
    // A report of the manager, for the item whose ID it names.
    void Report(const QString& message);
    // "d" while a download runs (the exit check), else "s".
    QString Busy() const;

    // The list: element 0 always exists; it is the hidden template while nothing is listed.
    int DwnCount() const;
    bool DwnHasItems() const { return m_dwnHasItems; }
    lists::jDwnList* DwnItem(int index) const;
    int DwnMenuIndex() const { return m_dwnMenuIndex; }
    double DwnListTop() const { return m_dwnListTop; }
    bool DwnSpringRunning() const;
    // One step of the list's spring-back (what its 15-ms timer runs).
    void DwnLstTimTick();
    QMenu* DwnMenu() const;

    // A download the new-download dialog started: it takes the template, or a new item below
    // the others. Returns its ID, or an empty one when the address is listed already.
    QString AddDownload(const QString& name, const QString& address, const QString& folder);
    // The items close up under each other.
    void Restack();
    // The layer's input while the list waits for a release to close up (see ItemResized).
    void WatchRelease(const QEvent* e);

private:
    static QString TemplateCaption();
    lists::jDwnList* NewItem();
    int IndexOf(const QObject* item) const;
    void Rename();
    void ItemResized();
    void Layout();
    void SetListTop(double top);
    void Fade(qint32 opacity);
    void ItemDown(QObject* item, qint16 button, float y);
    void ItemMove(float y);
    void ItemUp();
    void PopMenu(int index);
    void MenuCommand(const QString& command);
    void Request(int index, const QString& type);
    void Remove(int index);
    void Open(const QString& path);
    QString FilePath(int index) const;

    std::vector<lists::jDwnList*> m_dwnItems;
    bool m_dwnHasItems = false;
    qint64 m_dwnNextId = 0;
    bool m_dwnCmdPressed = false;
    bool m_dwnDragging = false;
    bool m_dwnRestackHeld = false; // a focus change came with a press: restack after its release
    bool m_dwnWatchingRelease = false;
    float m_dwnDragY = 0;
    int m_dwnMenuIndex = 0;
    double m_dwnListTop = 0;
    QTimer* m_dwnLstTim = nullptr;
    QMenu* m_dwnMenu = nullptr;
    DwnOpener m_dwnOpener;
};

} // namespace panels
