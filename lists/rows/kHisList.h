#pragma once

#include "lists/rows/ListRow.h"

namespace lists {

// The history row: used by the history box, the quick-link editor's pick list and the app
// manager's list. Its title starts at 44 px, and it carries a piece of the box's dashed timeline
// at 26 px.
class kHisList : public ListRow
{
    Q_OBJECT
public:
    explicit kHisList(QWidget* parent = nullptr);

    void doHisListResize() { LayoutRow(); }

    imaging::PngImage* TimelinePiece() const { return m_line; }

private:
    imaging::PngImage* m_line;
};

} // namespace lists
