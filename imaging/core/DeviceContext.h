#pragma once

// Where a picture is drawn: a QPainter that is already active on some paint device (a widget,
// a QImage ...), or another c32bppDIB whose pixels the toolkit's own blender writes to the bit.
// A context borrows its target; the caller keeps it alive for the call.

namespace imaging {

class c32bppDIB;

}

class QPainter;

namespace imaging {

class DeviceContext
{
public:
    DeviceContext() = default;
    explicit DeviceContext(QPainter* painter)
        : m_painter(painter)
    {
    }
    explicit DeviceContext(c32bppDIB* picture)
        : m_picture(picture)
    {
    }

    QPainter* painter() const { return m_painter; }
    c32bppDIB* picture() const { return m_picture; }
    bool isNull() const { return !m_painter && !m_picture; }

private:
    QPainter* m_painter = nullptr;
    c32bppDIB* m_picture = nullptr;
};

} // namespace imaging
