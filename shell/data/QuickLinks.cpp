/*
 * Holds the slots in a fixed array and tests the index in each accessor before touching it. A
 * setter stores one field and then emits SlotChanged().
 */
#include "shell/data/QuickLinks.h"

namespace shell {

QuickLinks::QuickLinks(QObject* parent)
    : QObject(parent)
{
}

QString QuickLinks::QLTitle(int i) const
{
    // The range test comes before the cast, which would turn -1 into a huge index.
    return IsSlot(i) ? m_slots[static_cast<size_t>(i)].title : QString();
}

QString QuickLinks::QLUrl(int i) const
{
    return IsSlot(i) ? m_slots[static_cast<size_t>(i)].url : QString();
}

QImage QuickLinks::QlPic(int i) const
{
    return IsSlot(i) ? m_slots[static_cast<size_t>(i)].picture : QImage();
}

void QuickLinks::SetQLTitle(int i, const QString& title)
{
    if (!IsSlot(i))
        return;
    m_slots[static_cast<size_t>(i)].title = title;
    // Emitted even when the title is unchanged, so a handler that sets the same slot again would
    // re-enter itself.
    Q_EMIT SlotChanged(i);
}

void QuickLinks::SetQLUrl(int i, const QString& url)
{
    if (!IsSlot(i))
        return;
    m_slots[static_cast<size_t>(i)].url = url;
    Q_EMIT SlotChanged(i);
}

void QuickLinks::SetQlPic(int i, const QImage& picture)
{
    if (!IsSlot(i))
        return;
    m_slots[static_cast<size_t>(i)].picture = picture;
    Q_EMIT SlotChanged(i);
}

} // namespace shell
