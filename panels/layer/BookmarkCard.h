#pragma once

// The bookmark card: a bookmark's name and folder, to add, change or delete it.

#include "panels/address/FavoriteEdits.h"
#include "panels/layer/LayerCard.h"

class QLineEdit;
class QPixmap;

namespace controls {
class Combo;
class mTextBox;
} // namespace controls
namespace shell {
class BrowsingData;
}

namespace panels {

class BookmarkCard final : public LayerCard
{
public:
    explicit BookmarkCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Fav_"))
    {
    }
    void Build() override;
    bool Asks() const override { return true; }
    void Close() override;

    // Opens the card on the bookmark `title` at `url` (folder tags included): under the toolbar,
    // or over the favourites bar at `left` when it is a stored one (`stored`).
    void Show(const QPixmap& picture, const QString& title, const QString& url, bool stored, qint16 left);
    // Where the folder chooser reads the folders, and the card whether a bookmark is stored.
    void SetBrowsingData(const shell::BrowsingData* data) { m_data = data; }

    QLineEdit* FavTitleBox() const { return m_favTitle; }
    controls::Combo* FavCombo() const { return m_favCombo; }
    controls::mTextBox* NewFolderBox() const { return m_newFld; }
    QString FavEditUrl() const { return m_favEditUrl; }
    // The stored name and address (folder tags included) the bookmark card was opened on, so
    // that the handler of FavEdit and FavDelete changes exactly that bookmark.
    QString FavStoredName() const { return m_favStoredName; }
    QString FavStoredUrl() const { return m_favStoredUrl; }
    // Those two, and whether they were a stored bookmark when the card opened.
    EditedFavorite FavOpenedOn() const { return { m_favStoredName, m_favStoredUrl, m_favWasStored }; }

private:
    void Fade(qint32 opacity);
    void Ok();
    void DeletePressed();
    void TitleChanged();
    void ComboClick();

    const shell::BrowsingData* m_data = nullptr;
    QLineEdit* m_favTitle = nullptr;
    controls::Combo* m_favCombo = nullptr;
    controls::mTextBox* m_newFld = nullptr;
    QString m_favEditUrl;
    QString m_favStoredName;
    QString m_favStoredUrl;
    bool m_favWasStored = false;
    bool m_favFiltering = false;
};

} // namespace panels
