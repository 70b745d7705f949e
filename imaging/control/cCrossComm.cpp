#include "imaging/control/cCrossComm.h"

#include "imaging/control/GdiKeeper.h"
#include "imaging/control/ICrossComm.h"
#include "imaging/core/cGDIPlus.h"

#include <QWidget>
#include <algorithm>

namespace imaging {

void cCrossComm::SetCapturedControl(ICrossComm* ucPointer)
{
    ICrossComm* previous = m_captured;
    if (previous && previous != ucPointer) {
        // The new holder is recorded only after the old one has let go, so that the container
        // never names two holders, even while the old holder's MouseExit handler runs.
        m_captured = nullptr;
        previous->ReleaseMouseCapture();
    }
    m_captured = ucPointer;
}

void cCrossComm::AddRef(ICrossComm* ucPointer)
{
    if (!ucPointer)
        return;
    const auto it = std::lower_bound(m_members.begin(), m_members.end(), ucPointer);
    if (it == m_members.end() || *it != ucPointer)
        m_members.insert(it, ucPointer);
}

void cCrossComm::RemoveRef(ICrossComm* ucPointer)
{
    const auto it = std::lower_bound(m_members.begin(), m_members.end(), ucPointer);
    if (it != m_members.end() && *it == ucPointer)
        m_members.erase(it);
    if (m_members.empty())
        m_members.shrink_to_fit();
    if (ucPointer && m_captured == ucPointer)
        m_captured = nullptr;
}

bool cCrossComm::IsRegistered(ICrossComm* ucPointer) const
{
    return std::binary_search(m_members.begin(), m_members.end(), ucPointer);
}

void cCrossComm::ManageGDIToken(QWidget* container, PngImageClock* clock)
{
    if (!container)
        return;
    QWidget* top = GdiKeeper::TopLevelOf(container);
    if (GdiKeeper::Find(top)) {
        m_gdiToken = -1;
        return;
    }
    qint32 token = 0;
    if (!cGDIPlus::StartStopGdiplus(token, false) || token == 0) {
        m_gdiToken = 0;
        return;
    }
    m_gdiToken = token;
    new GdiKeeper(top, token, clock); // owned by the top-level window
}

} // namespace imaging
