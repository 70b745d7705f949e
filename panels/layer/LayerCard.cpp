#include "panels/layer/LayerCard.h"

#include "controls/button/mButton.h"
#include "panels/layer/nMenu.h"

#include <QColor>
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
    FadeTo(Background(), 49);
}

bool LayerCard::AwaitsAnswer() const
{
    const QString background = Background();
    return Asks() && Shown(background) && !Answered(background);
}

void LayerCard::Enter()
{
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
    return m_layer.NewImage(parent, name, picture, stretch);
}

imaging::PngImage* LayerCard::NewLazyImage(
    QWidget* parent, const QString& name, const std::function<QImage()>& make, bool stretch)
{
    return m_layer.NewLazyImage(parent, name, make, stretch);
}

QLabel* LayerCard::NewLabel(QWidget* parent, const QString& name, double points)
{
    return m_layer.NewLabel(parent, name, points);
}

QLabel* LayerCard::NewLabel(QWidget* parent, const QString& name, double points, const QColor& colour)
{
    return m_layer.NewLabel(parent, name, points, colour);
}

controls::mButton* LayerCard::NewButton(QWidget* parent, const QString& name, const QString& caption)
{
    return m_layer.NewButton(parent, name, caption);
}

PictureBox* LayerCard::NewBox(const QString& name, int w, int h) { return m_layer.NewBox(name, w, h); }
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

LayerCard::BoxCard LayerCard::NewBoxCard(const QString& prefix, int messageHeight, int faceHeight)
{
    const nMenu::BoxCard parts = m_layer.NewBoxCard(prefix, messageHeight, faceHeight);
    return { parts.card, parts.box, parts.close };
}

void LayerCard::PlaceBoxCard(const QString& prefix) { m_layer.PlaceBoxCard(prefix); }

void LayerCard::EnsureBuilt() const { m_layer.EnsureCards(); }

void LayerCard::Unregister(const QWidget* control)
{
    auto& registry = m_layer.m_registry;
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                       [control](const QPointer<QWidget>& c) { return c.data() == control; }),
        registry.end());
}

} // namespace panels
