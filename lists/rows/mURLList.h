#pragma once

#include "lists/rows/ListRow.h"

namespace lists {

// The suggestion row under the address box: a history row without the timeline, its title at
// 16 px, with a keyboard highlight the host switches on and off (SetEnter) and events when the
// hover look starts and ends.
class mURLList : public ListRow
{
    Q_OBJECT
public:
    explicit mURLList(QWidget* parent = nullptr);

    void dourlListResize() { LayoutRow(); }
    // True: what the pointer entering does; false: what its leaving does.
    void SetEnter(bool EtValue);

Q_SIGNALS:
    void iMouseEnter();
    void iMouseExit();

protected:
    void HoverIn() override;
    void HoverOut() override;
};

} // namespace lists
