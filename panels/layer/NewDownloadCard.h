#pragma once

// The new-download dialog: the file's name and folder before a download starts.

#include "panels/layer/LayerCard.h"

#include <QImage>
#include <QString>
#include <functional>

class QMenu;
class QPixmap;
class QWidget;

namespace panels {

class NewDownloadCard final : public LayerCard
{
public:
    explicit NewDownloadCard(nMenu& layer);
    void Build() override;
    bool Asks() const override { return true; }
    bool TakesEnter() const override { return true; }
    controls::mButton* DefaultButton() const override;
    void Close() override;

    // Opens the dialog over `picture` for the address `url` (or a copied page picture), proposing
    // the folder `path` (the layer's aShowNewDw).
    void Show(const QPixmap& picture, const QString& url, const QString& path);

    // The folder picker ("" when cancelled). The host may replace it; tests do.
    using DwnFolderPicker = std::function<QString(QWidget* owner, const QString& prompt)>;
    void SetDwnFolderPicker(DwnFolderPicker picker) { m_ndwPicker = std::move(picker); }
    // Top of the page view in the page form: the dialog's veil and the download panel start there.
    void SetPageTop(int top) { m_pageTop = top; }
    int PageTop() const { return m_pageTop; }
    // The page picture that the page view copied for a picture save ("picdownload").
    void SetCopiedPicture(const QImage& picture) { m_ndwCopied = picture; }
    // Whether a copied picture still waits for the dialog (it goes when the dialog closes).
    bool CopiedPictureWaits() const { return !m_ndwCopied.isNull(); }
    QMenu* NdwMenu() const;
    bool NdwConfirmed() const { return m_ndwConfirmed; }
    // The last folder the dialog accepted (also given to the host by DownloadPathAccepted).
    QString DownloadPath() const { return m_downloadPath; }

private:
    void Fade(qint32 opacity);
    void Start();
    void Browse();
    void Create();
    void ToggleName();
    void HideName();
    // The name row: the name, or the grey word that the server names the file.
    void ShowName(const QString& text);
    // Where the folder picker opens: the folder shown, else the one accepted last.
    QString StartFolder() const;
    QString Name() const;

    QMenu* m_ndwMenu = nullptr;
    DwnFolderPicker m_ndwPicker;
    bool m_ndwConfirmed = false;
    bool m_ndwPicture = false;
    bool m_ndwDuplicate = false;
    QString m_ndwUrl;
    QString m_ndwAddressName; // the name the address gives, before any number
    QString m_ndwProposed; // the name the dialog put in the box
    QImage m_ndwCopied;
    QString m_downloadPath;
    int m_pageTop = 0;
};

} // namespace panels
