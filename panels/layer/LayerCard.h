#pragma once

// LayerCard: one card of the panel layer (nMenu). A card holds its own controls and state, and
// says only what is its own: the prefix its controls' names share, the picture whose fade opens
// and closes it, how the outside click closes it, whether it asks a question, which button Enter
// presses, what a wheel notch does. The layer keeps, once for every card, the rules that follow
// from that: the outside click's order, answers being final, presses beside a card, Enter, the
// wheel, the way out when a page goes, the queue of openings no person asked for.
//
// A card builds its controls through the layer's registry (NewImage, NewButton, ...), so that the
// layer finds them by name and every input on them passes its checks first.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QColor;
class QEvent;
class QImage;
class QKeyEvent;
class QLabel;
class QPixmap;
class QPoint;

namespace controls {
class mButton;
}
namespace imaging {
class PngImage;
class PngImageClock;
} // namespace imaging
namespace shell {
class BrowsingData;
}

namespace panels {

class nMenu;
class PictureBox;

class LayerCard : public QObject
{
public:
    LayerCard(nMenu& layer, QString prefix);
    ~LayerCard() override;

    // The prefix of its controls' names ("Msg_", "Ndw_", ...).
    const QString& Prefix() const { return m_prefix; }

    // Makes its controls; the layer calls it once for every card, in stacking order.
    virtual void Build() = 0;

    // The picture whose fade opens the card and, below 50, closes it: once it fades below 50
    // the card has answered. Empty for a card that closes otherwise.
    virtual QString Background() const { return m_prefix + QStringLiteral("Bj"); }
    // The control whose showing means the card is open, for the outside click.
    virtual QString OpenBy() const { return Background(); }
    // A card that slides out or closes at once keeps the layer's presses while it shows; one
    // that closes by its fade lets them through once it is on its way out.
    virtual bool ClosesByFade() const { return true; }
    // The outside click (and the close glyph): the background fades towards closing.
    virtual void Close();

    // A question: while it stands unanswered no opening the person did not ask for comes.
    virtual bool Asks() const { return false; }
    virtual bool AwaitsAnswer() const;
    // The button Enter presses while the card stands (nullptr: Enter() decides).
    virtual bool TakesEnter() const { return false; }
    virtual controls::mButton* DefaultButton() const { return nullptr; }
    virtual void Enter();
    // The card takes the keys itself: Enter and Tab never leave it through the layer's rules.
    virtual bool OwnsKeys() const { return false; }
    virtual bool KeyPress(QKeyEvent* /*e*/) { return false; }

    // A notch of the wheel while the card stands fully faded in.
    virtual void Wheel(bool /*up*/) {}
    // A press beside the card closes it and goes on to what lies beneath (the page stays in use).
    virtual bool LeavesPageInUse() const { return false; }
    // The layer hides every card (another one opens, or the layer goes): the card lets go of
    // what it held open. A question that was still asking answers no.
    virtual void Hidden() {}
    // Input to one of the layer's controls, before the control sees it; true when it is taken.
    virtual bool Filter(QObject* /*watched*/, QEvent* /*e*/) { return false; }

protected:
    nMenu& Layer() const { return m_layer; }
    imaging::PngImageClock* Clock() const;

    // The layer's registry.
    QWidget* Control(const QString& name) const;
    imaging::PngImage* Image(const QString& name) const;
    controls::mButton* Button(const QString& name) const;
    QLabel* Label(const QString& name) const;
    bool Shown(const QString& name) const;
    template <class T> T* Add(T* control, const QString& name)
    {
        Register(control, name);
        return control;
    }
    void Register(QWidget* control, const QString& name);
    void DropPlaceholder(const QString& name);
    imaging::PngImage* NewImage(QWidget* parent, const QString& name, const QImage& picture, bool stretch = false);
    imaging::PngImage* NewLazyImage(
        QWidget* parent, const QString& name, const std::function<QImage()>& make, bool stretch = false);
    QLabel* NewLabel(QWidget* parent, const QString& name, double points);
    QLabel* NewLabel(QWidget* parent, const QString& name, double points, const QColor& colour);
    controls::mButton* NewButton(QWidget* parent, const QString& name, const QString& caption);
    PictureBox* NewBox(const QString& name, int w, int h);

    // The layer's steps, the same for every card.
    void SetPicture(const QPixmap& picture);
    void ShowPrefix(const QString& prefix, const QStringList& except = {});
    void FadeTo(const QString& name, int opacity, int step = 10);
    bool OpenOrOpening(const QString& background) const;
    bool Answered(const QString& background) const;
    void FocusDefaultButton();
    void KeepKeysFrom(const QWidget* content);
    void HideAll();
    void HideLayer();
    void OutsideClick();

    // A centred box card of the message box's look, its controls named with `prefix`: the card
    // ("Bj"), its content box under the logo ("Pic"), the title and message labels ("Label(0)",
    // "Label(1)", the message `messageHeight` high) and the close glyph ("Close"); the face is
    // `faceHeight` high, the card around it grows with it.
    struct BoxCard
    {
        imaging::PngImage* card = nullptr;
        PictureBox* box = nullptr;
        imaging::PngImage* close = nullptr;
    };
    BoxCard NewBoxCard(const QString& prefix, int messageHeight, int faceHeight = 174);
    // The box card of `prefix` in the middle of the layer, the veil over the whole layer.
    void PlaceBoxCard(const QString& prefix);

    // Where a control `inner` long stands centred in `outer`, to the nearest pixel.
    static int Centre(int outer, int inner);
    // The top of the page view in the layer (nMenu::SetPageTop): the page area starts there.
    int PageTop() const;
    // The image control of `name` that the layer holds as a carrier in the card's stacking place,
    // given its picture (made now, or at its first opening); a new one on the layer when none is.
    imaging::PngImage* Adopt(const QString& name, const QImage& picture);
    imaging::PngImage* AdoptLazy(const QString& name, const std::function<QImage()>& make);
    // The pointer's place in the layer, as the image controls' clock reads it.
    QPoint CursorInLayer() const;
    // The cards, built now if the host left them for their first need (for a member that reads
    // the card's state, which only the build makes).
    void EnsureBuilt() const;
    // Takes a control that goes away from the layer's registry.
    void Unregister(const QWidget* control);

private:
    nMenu& m_layer;
    QString m_prefix;
};

} // namespace panels
