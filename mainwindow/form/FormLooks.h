#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace mainwindow {

// A plain widget filled with one colour (the form's background, its lines).
inline void Fill(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

inline void TextColour(QLabel* label, const QColor& colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

} // namespace mainwindow
