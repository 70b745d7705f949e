#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

class QFrame;
class QLabel;

namespace controls {
class RepeatingTimer;
}
namespace imaging {
class PngImage;
class PngImagePropertyBag;
}

namespace welcome {

// A featured-site button of the Navigation sub-page: the site's picture, which slides up by half
// its height while the pointer is over it to uncover a strip with the site's address and name.
// A press darkens the whole button. Works in pixels; the button takes its picture's size. The slide
// steps on the image controls' clock, which tests step by hand.
class mWelNavigateCmd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFlashMs = 30;
    static constexpr int kStripHeight = 45;

    explicit mWelNavigateCmd(QWidget* parent = nullptr);
    ~mWelNavigateCmd() override;

    QImage Picture() const { return m_picture; }
    void SetPicture(const QImage& picture);
    QString nc_Caption() const { return m_caption; }
    void Setnc_Caption(const QString& caption);
    QString nc_Url() const { return m_url; }
    void Setnc_Url(const QString& url);

    void ReadProperties(const imaging::PngImagePropertyBag& bag);
    void WriteProperties(imaging::PngImagePropertyBag& bag) const;

    // One step of the slide from `top` toward the resting place (−H/2 hovered, 0 not): a third of
    // the rounded remaining distance, halves to even; 0 means arrived.
    static int SlideStep(double top, int height, bool hovered);

    // Parts and state.
    bool Hovered() const { return m_hovered; }
    bool Sliding() const;
    int PictureTop() const;
    QLabel* Image1() const { return m_image; }
    QLabel* LbBj() const { return m_strip; }
    QLabel* LbUrl() const { return m_urlLabel; }
    QLabel* LbCap() const { return m_captionLabel; }
    imaging::PngImage* ImgOn() const { return m_on; }

signals:
    void iClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FlashTick();
    void FollowStrip();
    void MouseEnter();
    void MouseExit();

    QImage m_picture;
    QString m_caption;
    QString m_url;
    bool m_hovered = false;
    bool m_pressed = false;
    QLabel* m_image = nullptr; // Image1
    QLabel* m_strip = nullptr; // LbBj
    QLabel* m_urlLabel = nullptr; // LbUrl
    QLabel* m_captionLabel = nullptr; // LbCap
    QFrame* m_outline = nullptr; // Shape1
    imaging::PngImage* m_on = nullptr; // ImgOn
    std::unique_ptr<controls::RepeatingTimer> m_flash; // TimFlash
};

} // namespace welcome
