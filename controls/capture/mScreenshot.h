#pragma once

#include <QPixmap>
#include <QWidget>

namespace controls {

// Takes a picture of a rectangle of a window: before a pop-up panel opens, its window copies its
// own client area and the panel shows that copy behind itself while it fades in.
//
// Every picture returned owns its pixels: a later capture never changes or frees an earlier
// picture that a panel may still be showing.
class mScreenshot : public QWidget
{
    Q_OBJECT
public:
    // The control keeps itself at 28 × 28 pixels (420 × 420 twips) whatever it is given.
    static constexpr int kSidePixels = 28;

    explicit mScreenshot(QWidget* parent = nullptr);

    // The rectangle of `source` at (left, top) of width × height pixels, as it is drawn now.
    // A null picture when the source is missing or the size is not positive; parts of the
    // rectangle outside the source stay transparent.
    QPixmap aCutScreenshot(QWidget* source, int LeftSrc, int TopSrc, int widthSrc, int heightSrc);
    // The whole of `source` (the page form) drawn into a picture.
    QPixmap aCutScreenshot2(QWidget* source);
    void RefreshMe();

    // The most recent capture (null before the first one or after a failed one).
    const QPixmap& LastPicture() const { return m_last; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap m_last;
};

} // namespace controls
