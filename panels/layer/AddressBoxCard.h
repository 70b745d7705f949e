#pragma once

// The address box: the address being typed over the address bar, with up to five suggestions
// from the history under it, its own text menu (MnTextMenu) and the long press for touch screens.

#include "panels/layer/LayerCard.h"

#include <QPoint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QPixmap;

namespace controls {
class RepeatingTimer;
}
namespace lists {
class mURLList;
}
namespace shell {
class BrowsingData;
}

namespace panels {

class UrlSuggestions;

class AddressBoxCard final : public LayerCard
{
public:
    explicit AddressBoxCard(nMenu& layer);
    ~AddressBoxCard() override;
    void Build() override;
    QString Background() const override { return QString(); }
    QString OpenBy() const override { return QStringLiteral("Url_Pic"); }
    bool ClosesByFade() const override { return false; }
    bool AwaitsAnswer() const override;
    void Close() override;

    // Opens the box over the address field, `width` wide, holding `text` (the field's hint
    // reads as empty).
    void Show(const QPixmap& picture, qint16 width, const QString& text);

    // Where the suggestions read the history.
    void SetBrowsingData(const shell::BrowsingData* data) { m_data = data; }
    // The touch setting ("开" is on), read at every long-press tick; without one it is on.
    void SetTouchModeSource(std::function<QString()> source) { m_touchMode = std::move(source); }
    // The pointer's screen position read by each long-press tick, and what a long press does
    // (a right click at the pointer); tests replace both.
    void SetPointerSource(std::function<QPoint()> source) { m_pointer = std::move(source); }
    void SetLongPressAction(std::function<void()> action) { m_longPress = std::move(action); }

    qint16 UrlListIndex() const { return m_urlListIndex; }
    // Suggestion rows loaded (0 while no list shows) and row k of them.
    int UrlRowCount() const { return m_urlRowCount; }
    lists::mURLList* UrlRow(int k) const;
    QLineEdit* UrlText() const;
    // "W" (address) or "Q" (search): the picture in ImgIcon.
    QString UrlIconName() const { return m_urlIcon; }
    QMenu* TextMenu() const { return m_mnTextMenu; }
    QAction* TextMenuItem(const QString& name) const;
    bool TouchTimerOn() const;
    qint16 TouchStillTicks() const { return m_touchStillTicks; }

    // The long press, shared with the bookmark card's title box: a left press starts the ticks
    // that watch the pointer stand still, the release stops them.
    void TouchPress();
    void TouchRelease();

private:
    void BuildUrlBox();
    void BuildTextMenu();
    bool UrlTextEvent(QEvent* e);
    void UrlLayout();
    void UrlRebuild();
    void UrlIconRule();
    void UrlKeyUp(int key);
    void UrlRowClick(int k);
    void UrlRowEntered(int k);
    void TextMenuPopup(const QPoint& global);
    void TextMenuCommand(const QString& name);
    void TouchTick();

    const shell::BrowsingData* m_data = nullptr;
    QWidget* m_urlPic = nullptr;
    std::unique_ptr<UrlSuggestions> m_suggestions;
    std::vector<lists::mURLList*> m_urlRows;
    int m_urlRowCount = 0;
    qint16 m_urlListIndex = -1;
    QString m_urlIcon;
    QMenu* m_mnTextMenu = nullptr;
    std::unique_ptr<controls::RepeatingTimer> m_timTouchClick;
    std::function<QString()> m_touchMode;
    std::function<QPoint()> m_pointer;
    std::function<void()> m_longPress;
    QPoint m_touchLast;
    qint16 m_touchStillTicks = 0;
};

} // namespace panels
