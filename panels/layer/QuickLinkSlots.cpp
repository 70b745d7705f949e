/*
 * Carries out quick-link edits on the browsing data: a number that is no slot is turned away
 * before any change, and the file is written last, so a failed write returns false with the new
 * values already set.
 */
#include "panels/layer/QuickLinkSlots.h"

#include "shell/data/BrowsingData.h"

namespace panels {

namespace {
const QString kEnd = QStringLiteral("\\\\\\");
}

QString QuickLinkPictureRequest(int slot, const QString& url)
{
    // The address is appended after arg() has run, so percent escapes in it cannot be taken for
    // placeholders.
    return QStringLiteral("veltranascreenshot://ID=ql%1").arg(slot) + kEnd + QStringLiteral("URL=") + url + kEnd;
}

bool StoreQuickLink(shell::BrowsingData& data, int slot, const QString& url, const QString& title)
{
    if (!shell::QuickLinks::IsSlot(slot))
        return false;
    data.QuickLink().SetQLTitle(slot, title);
    data.QuickLink().SetQLUrl(slot, url);
    return data.QSaveQlmFile();
}

bool EmptyQuickLink(shell::BrowsingData& data, int slot)
{
    if (!shell::QuickLinks::IsSlot(slot))
        return false;
    data.QuickLink().SetQLTitle(slot, QString());
    data.QuickLink().SetQLUrl(slot, QString());
    data.RemoveQlThumbnail(slot);
    return data.QSaveQlmFile();
}

} // namespace panels
