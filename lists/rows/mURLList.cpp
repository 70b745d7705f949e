/*
 * The keyboard highlight runs the same HoverIn and HoverOut as the pointer, so the shading changes
 * first and iMouseEnter or iMouseExit follows.
 */
#include "lists/rows/mURLList.h"

namespace lists {

mURLList::mURLList(QWidget* parent)
    : ListRow(Kind::Suggestion, parent)
{
}

void mURLList::SetEnter(bool EtValue)
{
    if (EtValue)
        HoverIn();
    else
        HoverOut();
}

void mURLList::HoverIn()
{
    ListRow::HoverIn();
    Q_EMIT iMouseEnter();
}

void mURLList::HoverOut()
{
    ListRow::HoverOut();
    Q_EMIT iMouseExit();
}

} // namespace lists
