#pragma once

// The persisted settings of one placed image control, as window code writes them: the same 25
// keys, types and defaults as a stored window description. The picture comes with them (by
// resource type and name, or as bytes), because the load order applies everything in one go:
// keys, then picture, then effects, shadow and layout; a control whose settings carry no
// readable picture falls back to plain settings (no auto-size, no shadow, opacity 100).

#include <QByteArray>
#include <QCursor>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace imaging {

class PngImagePropertyBag;

struct PngImageSettings
{
    qint32 BackColor = 0xFFFFFF;
    // The picture: the bytes when given, else the skin resource `ImageType`/`ImageName`.
    QByteArray Image;
    QString ImageResourceType;
    QString ImageResourceName;
    qint32 Scaler = 0;
    qint32 Opacity = 100;
    qint32 Mirror = 0;
    qint32 Angle = 0;
    qint32 GrayScale = -1; // the formula number, -1 none (the property grayScale is this + 1)
    qint32 HitTest = 0;
    qint32 Props = 1;
    bool MaskUsed = false;
    qint32 MaskColor = qint32(0x8000000F);
    qint32 MaskSource = 0;
    qint32 Mask = qint32(0x8000000F);
    bool Enabled = true;
    std::optional<QCursor> MIcon;
    qint32 MPointer = 0;
    qint32 OLEdrop = 0;
    qint32 ScaleCx = 0;
    qint32 ScaleCy = 0;
    qint32 ShadowColor = 0x404040;
    qint32 ShadowDepth = 2;
    qint32 ShadowX = 2;
    qint32 ShadowY = 2;
    qint32 ShadowOpacity = 50;
    float Intensity = 0.0f;

    // A placed control showing the embedded skin picture `type`/`name` (matched without regard
    // to case), with Props 5 (high-quality scaling and auto-size) as most placed controls have.
    static PngImageSettings FromResource(const QString& type, const QString& name);

    // Writes every key as a designer stores it (values equal to their defaults are left out).
    void WriteTo(PngImagePropertyBag& bag) const;
};

} // namespace imaging
