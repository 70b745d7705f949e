#include "panels/layer/AppBoxPanel.h"

#include "apps/mAppBox.h"
#include "controls/common/SkinCommon.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/nMenu.h"

#include <QPainter>

namespace panels {

using imaging::PngImage;

namespace {

// The panel: a white card with a soft shadow and its title in the header above the box.
QImage AppPanelPicture()
{
    QImage img = pictures::CardBackground(710, 470, 8, 6);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setFont(controls::InterfaceFont(12));
    p.drawText(QRect(30, 14, 300, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("应用扩展"));
    p.fillRect(QRect(24, 82, 662, 1), QColor(0xE3, 0xE8, 0xEF));
    return img;
}

} // namespace

void AppBoxPanel::Build()
{
    nMenu* layer = &Layer();
    DropPlaceholder(QStringLiteral("App_Bj"));
    PngImage* bj = NewLazyImage(layer, QStringLiteral("App_Bj"), AppPanelPicture);
    connect(bj, &PngImage::FadeTerminated, this, &AppBoxPanel::Fade);
    // The header and margins around the box close the panel.
    connect(bj, &PngImage::MouseDown, this, [this] { OutsideClick(); });

    m_appBox = Add(new apps::mAppBox(layer, Clock()), QStringLiteral("App_Box"));
    if (m_autoRunSource)
        m_appBox->SetAutoRunSource(m_autoRunSource);
    m_appBox->move(m_appBox->x(), 41);
    connect(m_appBox, &apps::mAppBox::AppClick, this, [this](const QString& name, bool addTile) {
        OutsideClick();
        m_chosenAppName = name;
        m_chosenAddTile = addTile;
        m_appBox->zGetSubDirs();
    });
    connect(m_appBox, &apps::mAppBox::CloseAppBox, this, [this] { OutsideClick(); });
    connect(m_appBox, &apps::mAppBox::MoreMenu, this, [this] { OutsideClick(); });
    connect(m_appBox, &apps::mAppBox::EReAppAllMsgNum, this,
        [layer](int total) { emit layer->aReAppAllMsgNum(qint16(qBound(-32768, total, 32767))); });
    connect(m_appBox, &apps::mAppBox::SendToManager, layer, &nMenu::AppSendToManager);
    connect(m_appBox, &apps::mAppBox::ShowAppManager, layer, &nMenu::AppShowManager);
    connect(m_appBox, &apps::mAppBox::SearchAppsChanged, layer, &nMenu::AppSearchTables);
}

void AppBoxPanel::SetAutoRunAppSource(std::function<QString()> source)
{
    m_autoRunSource = std::move(source);
    if (m_appBox)
        m_appBox->SetAutoRunSource(m_autoRunSource);
}

void AppBoxPanel::Show(const QPixmap& picture)
{
    nMenu& layer = Layer();
    // Open already: its tiles were read at this opening (an install or removal reloads them);
    // building them again would make every icon fade in anew and drop the message counts.
    if (OpenOrOpening(QStringLiteral("App_Bj")))
        return;
    SetPicture(picture);
    emit layer.ChangeSize();
    m_chosenAppName.clear();
    m_chosenAddTile = false;
    PngImage* bj = Image(QStringLiteral("App_Bj"));
    bj->move(layer.width() - bj->width(), 0);
    m_appBox->move(bj->x() + 14, 41);
    emit layer.ChangeVisible(true);
    HideAll();
    m_appBox->zGetSubDirs();
    bj->setVisible(true);
    bj->SetOpacity(0);
    bj->FadeInOut(50);
}

void AppBoxPanel::Fade(qint32 opacity)
{
    if (opacity == 50) {
        FadeTo(QStringLiteral("App_Bj"), 100);
        m_appBox->setVisible(true);
        m_appBox->raise();
        m_appBox->ShowMsg();
    } else if (opacity == 49) {
        FadeTo(QStringLiteral("App_Bj"), 1);
        m_appBox->setVisible(false);
    } else if (opacity == 1) {
        emit Layer().DwnHide();
        HideLayer();
        emit Layer().AppBoxClick(m_chosenAppName, m_chosenAddTile);
    }
}

void AppBoxPanel::LoadAppData() { m_appBox->zGetSubDirs(); }

qint16 AppBoxPanel::ReAppAllMsgNum() const { return qint16(qBound(-32768, m_appBox->ReAllNum(), 32767)); }

void AppBoxPanel::SetAppMsgNum(const QString& appName, int number) { m_appBox->SetAppNum(appName, number); }

// ---- the layer's members for this card

void nMenu::aShowAppBox(const QPixmap& mCutScreenPic) { AppPanel().Show(mCutScreenPic); }
void nMenu::LoadAppData() { AppPanel().LoadAppData(); }
qint16 nMenu::ReAppAllMsgNum() { return AppPanel().ReAppAllMsgNum(); }
void nMenu::SetAppMsgNum(const QString& appName, int mNum) { AppPanel().SetAppMsgNum(appName, mNum); }

// Set by the host before any card is built: the card keeps it without building the cards.
void nMenu::SetAutoRunAppSource(std::function<QString()> source)
{
    m_cardSet->appPanel->SetAutoRunAppSource(std::move(source));
}

} // namespace panels
