#pragma once

// The history box: today's, yesterday's and earlier visits in three sections on one tall canvas
// that the user drags with any button; a wheel step moves it and lets it glide; a canvas pulled
// past an end eases back. The section headers stay pinned to the top while their section scrolls
// under them and are pushed up by the next header.
//
// The canvas is virtual: its top T and height H are numbers, and only the rows that show in the
// box (plus the one under a held button) exist as widgets, bound to their entries as the canvas
// moves. Loading a section takes the history lists as they are (shared, not copied), so a box
// over 100,000 entries costs no more than one over ten. Positions are 32-bit.

#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QLabel;

namespace controls {
class mTimer;
}
namespace shell {
class BrowsingData;
}

namespace lists {

class kHisList;

class kHisBox : public QWidget
{
    Q_OBJECT
public:
    enum Section { Today = 0, Yesterday = 1, Before = 2 };
    static constexpr int kWidth = 248;
    static constexpr int kRowHeight = 28;
    static constexpr int kTodayListTop = 26;
    static constexpr int kHeaderHeight = 22;
    static constexpr int kTodayHeaderHeight = 26;
    static constexpr int kGlideIntervalMs = 20;

    explicit kHisBox(QWidget* parent = nullptr);
    ~kHisBox() override;

    // Where the three history list pairs come from (not owned).
    void SetData(const shell::BrowsingData* data) { m_data = data; }

    // ---- public members
    void doHisListBoxResize();
    // Rebuilds today's section from the lists; the first call builds all three.
    void DoLoadlist();
    // Stacks the sections under each other (valid while the canvas top is 0).
    void doHisListBoxHeightResize();
    void OpenAnmi() { }
    // One wheel step: true moves the content down (towards the newest entries).
    void iSetScroll(bool iScrollUp);

    // ---- the drag and glide procedures (the rows' mouse handlers and the timer call them)
    void DragStart(float y);
    void MoveStep(float y);
    void Release(float y);
    // One tick of the glide timer.
    void TimMoveBack_Timer();
    controls::mTimer& TimMoveBack() { return *m_timer; }

    // ---- state, for hosts and tests
    qint32 CanvasTop() const { return m_top; }
    qint32 CanvasHeight() const { return m_height; }
    bool FirstLoad() const { return m_firstLoad; }
    bool Dragging() const { return m_dragging; }
    qint32 TargetTop() const { return m_targetTop; }
    qint32 FlingTop() const { return m_flingTop; }
    // Entries loaded into a section (0 when it shows only its empty row).
    int EntryCount(Section s) const { return int(m_sections[s].titles.size()); }
    // Rows of a section: its entries, at least the one row every section keeps.
    int RowCount(Section s) const;
    // Canvas top of a section's list, and the bottom of its list.
    qint32 ListTop(Section s) const { return m_sections[s].listTop; }
    qint32 ListBottom(Section s) const { return m_sections[s].listTop + RowCount(s) * kRowHeight; }
    bool SectionShown(Section s) const { return m_sections[s].shown; }
    // The header of a section (its top is in the box's coordinates).
    QWidget* Header(Section s) const { return m_sections[s].header; }
    // The row widget showing row k of a section, null when it is not built.
    kHisList* RowWidget(Section s, int k) const;
    // Row widgets in existence (shown or kept for reuse).
    int BuiltRowCount() const { return int(m_active.size() + m_spare.size()); }
    // Entry index of row k of section s, or -1 for the empty row of an empty section.
    int EntryIndexOfRow(Section s, int k) const;
    static QString SectionWord(Section s);

Q_SIGNALS:
    // A row was clicked without the canvas moving: the section word ("today", "yesterday",
    // "before") and the index into that section's lists.
    void ListClick(const QString& iType, int iIndex);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SectionState
    {
        QStringList titles;
        QStringList urls;
        bool shown = true;
        qint32 listTop = 0;
        QWidget* header = nullptr;
    };
    struct Bound
    {
        kHisList* row;
        Section section;
        int k;
    };

    void ClearHisList();
    void LoadSection(Section s);
    void BuildHeaders();
    void PlaceRows();
    void BindRow(kHisList* row, Section s, int k);
    kHisList* TakeRow();
    const Bound* Find(const kHisList* row) const;
    void RowClick(const kHisList* row);
    void RowMouseDown(const kHisList* row, float y);

    const shell::BrowsingData* m_data = nullptr;
    std::unique_ptr<controls::mTimer> m_timer;
    QWidget* m_canvas = nullptr;
    std::array<SectionState, 3> m_sections;
    std::vector<Bound> m_active;
    std::vector<kHisList*> m_spare;
    const kHisList* m_pressed = nullptr;

    bool m_firstLoad = true;
    bool m_dragging = false;
    qint32 m_downY = 0;
    qint32 m_targetTop = 0;
    qint32 m_downTop = 0;
    qint32 m_flingTop = 0;
    qint32 m_top = 0;
    qint32 m_height = 0;
};

} // namespace lists
