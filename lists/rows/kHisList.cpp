#include "lists/rows/kHisList.h"

#include "imaging/control/PngImage.h"
#include "lists/common/ListLook.h"

#include <QLabel>

namespace lists {

kHisList::kHisList(QWidget* parent)
    : ListRow(Kind::History, parent)
{
    m_line = MakePicture(this, pictures::TimelinePiece(), 60, false);
    m_line->setGeometry(26, 0, 1, 52);
    // Above the texts, below the hit area and the marker.
    m_line->stackUnder(m_hit);
}

} // namespace lists
