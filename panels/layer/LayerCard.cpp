/*
 * Supplies the steps the layer's cards share: making a control and entering it in the layer's
 * registry, placing a centred box card, fading it out. A card keeps only a reference to the layer
 * and its name prefix, so the layer must outlive it, and clock, controls and page top are asked of
 * the layer at each call. The New... makers create a control, dress it and register it under its
 * name; later steps such as PlaceBoxCard find it again by that name, so they need the build to
 * have run.
 */
#include "panels/layer/LayerCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/PictureBox.h"
#include "imaging/control/PngImageClock.h"
#include "panels/layer/NewDownloadCard.h"
#include "controls/common/SkinCommon.h"
#include "panels/layer/nMenu.h"

#include <QColor>
#include <QLabel>
#include <cmath>
#include <algorithm>

namespace panels {

LayerCard::LayerCard(nMenu& layer, QString prefix)
    : m_layer(layer)
    , m_prefix(std::move(prefix))
{
}

LayerCard::~LayerCard() = default;

void LayerCard::Close()
{
    // 49 is the highest whole opacity below the 50 at which a card counts as answered, so a fade
    // that has come to rest here has closed the card.
    FadeTo(Background(), 49);
}

bool LayerCard::AwaitsAnswer() const
{
    // Being on show is not enough: a question already fading out is still visible for a while, and
    // Answered() keeps it from counting as open during that time.
    const QString background = Background();
    return Asks() && Shown(background) && !Answered(background);
}

void LayerCard::Enter()
{
    // Without a default button Enter does nothing here; a card that wants more overrides this
    // method.
    if (controls::mButton* button = DefaultButton())
        button->AccessKeyPress(13);
}

imaging::PngImageClock* LayerCard::Clock() const { return m_layer.m_clock; }
QWidget* LayerCard::Control(const QString& name) const { return m_layer.Control(name); }
imaging::PngImage* LayerCard::Image(const QString& name) const { return m_layer.Image(name); }
controls::mButton* LayerCard::Button(const QString& name) const { return m_layer.Button(name); }
QLabel* LayerCard::Label(const QString& name) const { return m_layer.Label(name); }
bool LayerCard::Shown(const QString& name) const { return m_layer.Shown(name); }
void LayerCard::Register(QWidget* control, const QString& name) { m_layer.Register(control, name); }
void LayerCard::DropPlaceholder(const QString& name) { m_layer.DropPlaceholder(name); }

imaging::PngImage* LayerCard::NewImage(QWidget* parent, const QString& name, const QImage& picture, bool stretch)
{
    auto* img = new imaging::PngImage(parent ? parent : &m_layer);
    // The layer may have no clock of its own; the image then keeps the one it was made with.
    if (Clock())
        img->SetClock(Clock());
    if (stretch)
        img->SetScaleMethod(1);
    // A null picture leaves the control registered but without size; NewLazyImage relies on this
    // and sets the size itself.
    if (!picture.isNull()) {
        img->LoadImage_FromStdPicture(picture);
        img->resize(picture.size());
    }
    return Add(img, name);
}

imaging::PngImage* LayerCard::NewLazyImage(
    QWidget* parent, const QString& name, const std::function<QImage()>& make, bool stretch)
{
    imaging::PngImage* img = NewImage(parent, name, QImage(), stretch);
    // The size is the picture's: made once here to learn it, and again at the first opening.
    img->resize(make().size());
    // The function is kept and runs again later, so what it captures must still be valid then; the
    // callers here capture their sizes by value.
    img->SetPictureSource(make);
    return img;
}

QLabel* LayerCard::NewLabel(QWidget* parent, const QString& name, double points)
{
    return NewLabel(parent, name, points, Qt::black);
}

QLabel* LayerCard::NewLabel(QWidget* parent, const QString& name, double points, const QColor& colour)
{
    auto* label = new QLabel(parent ? parent : &m_layer);
    label->setFont(controls::InterfaceFont(points));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    // A QLabel otherwise guesses the format, and a text that looks like markup would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    return Add(label, name);
}

controls::mButton* LayerCard::NewButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new controls::mButton(parent ? parent : &m_layer, Clock());
    button->SetCaption(caption);
    return Add(button, name);
}

PictureBox* LayerCard::NewBox(const QString& name, int w, int h)
{
    auto* box = new PictureBox(&m_layer);
    box->resize(w, h);
    box->SetPictureSource([w, h] { return pictures::ContentBackground(w, h); });
    return Add(box, name);
}
void LayerCard::SetPicture(const QPixmap& picture) { m_layer.SetPicture(picture); }
void LayerCard::ShowPrefix(const QString& prefix, const QStringList& except) { m_layer.ShowPrefix(prefix, except); }
void LayerCard::FadeTo(const QString& name, int opacity, int step) { m_layer.FadeTo(name, opacity, step); }
bool LayerCard::OpenOrOpening(const QString& background) const { return m_layer.OpenOrOpening(background); }
bool LayerCard::Answered(const QString& background) const { return m_layer.Answered(background); }
void LayerCard::FocusDefaultButton() { m_layer.FocusDefaultButton(); }
void LayerCard::KeepKeysFrom(const QWidget* content) { m_layer.KeepKeysFrom(content); }
void LayerCard::HideAll() { m_layer.aHideAll(); }
void LayerCard::HideLayer() { m_layer.HideControl(); }
void LayerCard::OutsideClick() { m_layer.OutsideClick(); }

// The card is 57 higher than its face: the default face of 174 gives a card of 412 by 231 around a
// box of 354 by 174. Card and box are siblings on the layer, so moving one does not move the
// other; title, message and close glyph are children of the box and follow it.
LayerCard::BoxCard LayerCard::NewBoxCard(const QString& prefix, int messageHeight, int faceHeight)
{
    BoxCard parts;
    parts.card = NewLazyImage(&m_layer, prefix + QStringLiteral("Bj"),
        [faceHeight] { return pictures::CardBackground(412, faceHeight + 57, 14); });
    parts.card->SetOpacity(0); // the opening fades on from where the last closing left it
    parts.box = NewBox(prefix + QStringLiteral("Pic"), 354, faceHeight);
    // Replaces the content background that NewBox has just set; the last source given counts.
    parts.box->SetPictureSource([faceHeight] { return pictures::MessageBackground(354, faceHeight); });
    QLabel* title = NewLabel(parts.box, prefix + QStringLiteral("Label(0)"), 14.25);
    title->move(76, 12);
    QLabel* message = NewLabel(parts.box, prefix + QStringLiteral("Label(1)"), 9, QColor(64, 64, 64));
    message->setGeometry(24, 52, 311, messageHeight);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Only the glyph's fading is wired here, 20 at rest and 50 under the pointer. Its click is
    // left to the card that asked for the box, which gets the glyph back in parts.close.
    imaging::PngImage* close = NewImage(parts.box, prefix + QStringLiteral("Close"), pictures::CloseGlyph(16));
    close->move(324, 14);
    close->SetOpacity(20);
    connect(close, &imaging::PngImage::MouseEnter, close, [close] { close->FadeInOut(50); });
    connect(close, &imaging::PngImage::MouseExit, close, [close] { close->FadeInOut(20); });
    connect(close, &imaging::PngImage::MouseDown, close, [close] { close->FadeInOut(50); });
    connect(close, &imaging::PngImage::MouseUp, close, [close] { close->FadeInOut(20); });
    parts.close = close;
    return parts;
}

// Needs the controls of NewBoxCard and the veil "Msg_Bj2" in the registry, as none of them is
// checked for null. In a layer of 1000 by 700 a card of 412 by 231 goes to 294, 234 (234.5 rounds
// to the even number), its box to 323, 254. The 29 at the left is half of 412 - 354, so the box
// sits in the middle across.
void LayerCard::PlaceBoxCard(const QString& prefix)
{
    imaging::PngImage* card = Image(prefix + QStringLiteral("Bj"));
    const int left = int(std::nearbyint(m_layer.width() / 2.0 - card->width() / 2.0));
    const int top = int(std::nearbyint(m_layer.height() / 2.0 - card->height() / 2.0));
    card->move(left, top);
    Control(prefix + QStringLiteral("Pic"))->move(left + 29, top + 20);
    Control(QStringLiteral("Msg_Bj2"))
        ->setGeometry(0, 0, int(std::nearbyint(m_layer.width() * 1.3)), int(std::nearbyint(m_layer.height() * 1.3)));
}

// Halves round to the even neighbour under the default rounding mode: Centre(101, 50) is 25.5 and
// gives 26, Centre(103, 50) is 26.5 and gives 26 too. An inner length greater than the outer gives
// a negative start.
int LayerCard::Centre(int outer, int inner)
{
    return int(std::nearbyint(outer / 2.0 - inner / 2.0));
}

// The new-download card holds this value for all cards, so the layer's card set must be in place
// before anyone asks.
int LayerCard::PageTop() const { return m_layer.m_cardSet->newDownload->PageTop(); }

imaging::PngImage* LayerCard::Adopt(const QString& name, const QImage& picture)
{
    // The carriers of these cards already stand in the registry, in their stacking order.
    imaging::PngImage* img = Image(name);
    // A carrier found under the name is filled in place, which keeps its parent and stacking
    // position; a new image would be stacked above the controls already there.
    if (!img)
        return NewImage(&m_layer, name, picture);
    img->LoadImage_FromStdPicture(picture);
    img->resize(picture.size());
    return img;
}

imaging::PngImage* LayerCard::AdoptLazy(const QString& name, const std::function<QImage()>& make)
{
    imaging::PngImage* img = Image(name);
    if (!img)
        return NewLazyImage(&m_layer, name, make);
    // The size is set at once, so the card can be laid out before its picture is first needed.
    img->resize(make().size());
    img->SetPictureSource(make);
    return img;
}

QPoint LayerCard::CursorInLayer() const
{
    imaging::PngImageClock* clock = Clock() ? Clock() : imaging::PngImageClock::Default();
    return m_layer.mapFromGlobal(clock->CursorPos());
}


void LayerCard::EnsureBuilt() const { m_layer.EnsureCards(); }

// Compares addresses only and keeps the order of the other entries. Passing nullptr would remove
// the entries whose controls have already been deleted, since their QPointer reads null.
void LayerCard::Unregister(const QWidget* control)
{
    auto& registry = m_layer.m_registry;
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                       [control](const QPointer<QWidget>& c) { return c.data() == control; }),
        registry.end());
}

} // namespace panels
