#pragma once

// One row of a list: a title, the address behind it in grey and a "..." marker where a text had
// to be cut, over a shading that fades in while the pointer is on the row and deepens while a
// button is held. The row knows nothing of what it lists; it shows two texts and passes the
// mouse on. The history row and the suggestion row are the two kinds (kHisList, mURLList).
//
// The row works in pixels and is always 28 px high; the host sets the width.

#include <QWidget>

class QLabel;

namespace imaging {
class PngImage;
class PngImagePropertyBag;
} // namespace imaging

namespace lists {

class ListRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 28;
    static constexpr int kRightMargin = 24;

    QString URL() const;
    // Sets the address, marks "Url" changed and lays the row out.
    void setURL(const QString& url);
    QString Caption() const;
    // Sets the title and marks "Caption" changed; no layout (hosts set Caption, then URL).
    void setCaption(const QString& caption);

    // Stored properties "Caption" (default "标题") and "Url" (default "URL").
    void ReadProperties(const imaging::PngImagePropertyBag& bag);
    void WriteProperties(imaging::PngImagePropertyBag& bag) const;

    // The parts, for hosts that look and for tests.
    QLabel* TitleLabel() const { return m_title; }
    QLabel* UrlLabel() const { return m_url; }
    QLabel* MoreLabel() const { return m_more; }
    imaging::PngImage* Shading() const { return m_shading; }
    imaging::PngImage* HitArea() const { return m_hit; }

Q_SIGNALS:
    void Click();
    void MouseDown(qint16 Button, qint16 Shift, float X, float Y);
    void MouseMove(qint16 Button, qint16 Shift, float X, float Y);
    void MouseUp(qint16 Button, qint16 Shift, float X, float Y);
    // A stored property has a new value.
    void PropertyChanged(const QString& key);

protected:
    enum class Kind { History, Suggestion };
    ListRow(Kind kind, QWidget* parent);

    // The layout steps shared by both kinds.
    void LayoutRow();
    // The hover look starts and ends (pointer, button up, keyboard highlight).
    virtual void HoverIn();
    virtual void HoverOut();
    void resizeEvent(QResizeEvent* event) override;

    QLabel* m_title = nullptr;
    QLabel* m_url = nullptr;
    QLabel* m_more = nullptr;
    imaging::PngImage* m_shading = nullptr;
    imaging::PngImage* m_hit = nullptr;

private:
    void ConnectHitArea();

    Kind m_kind;
    bool m_inLayout = false;
};

} // namespace lists
