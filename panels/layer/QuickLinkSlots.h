#pragma once

// What the page form does with the layer's quick-link events: the editor's SetNewQl stores the
// slot and asks the screenshot worker for its picture; the tile menu's delete row empties it.

#include <QString>

namespace shell {
class BrowsingData;
}

namespace panels {

// The screenshot request for slot `slot`: "veltranascreenshot://ID=ql<slot>\\\URL=<url>\\\", sent
// to the manager, which starts the worker; its report "veltranascreenshotback://ID=ql<slot>…"
// reaches the browser's endpoint and goes to BrowsingData::LoadQlPic.
QString QuickLinkPictureRequest(int slot, const QString& url);

// The message box the page form shows over the editor's picture for NewQlError.
inline QString QuickLinkErrorTitle() { return QStringLiteral("编辑快速链接失败"); }
inline QString QuickLinkErrorText()
{
    return QStringLiteral("您输入的网址可能存在错误，请检查网址正确性后再进行添加！");
}

// Sets the slot's title and address and writes the quick-link file. The slot keeps its old
// picture until the new one arrives. False for a number that is no slot (nothing changes) or when
// the file could not be written.
bool StoreQuickLink(shell::BrowsingData& data, int slot, const QString& url, const QString& title);

// Empties the slot (title, address, picture), deletes its thumbnail file and writes the
// quick-link file. False for a number that is no slot or when the file could not be written.
bool EmptyQuickLink(shell::BrowsingData& data, int slot);

} // namespace panels
