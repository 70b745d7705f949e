#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace imaging {
class PngImage;
}

namespace shell {

// A quiet page in the theme's colours with a title bar and the three window buttons, shown by
// the main frame in the frame tests in the place of a real page window. Its title bar drags the
// window; its buttons minimise, maximise/restore and close as a page's do.
class StandInPage : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QString pageName; // "frmwelpage", "frmpage", "frmoption"
        QString caption; // shown in the title bar
        QString buttonSection; // "WELPAGE" or "PAGE": the window buttons' pictures
        QColor titleBack;
        QColor titleText;
        QColor body;
        QColor glyph; // minimise and close glyphs
    };

    StandInPage(const Look& look, QWidget* parent = nullptr);

    const QString& PageName() const { return m_look.pageName; }
    // Window button 1: maximise/restore.
    imaging::PngImage* MaximiseButton() const { return m_winCmd[1]; }
    imaging::PngImage* WinCmd(int index) const;
    // Puts `content` (which the page then owns) into the page below its title bar, filling it.
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }

    std::function<void()> onDrag; // a press on the title bar with the left button
    std::function<void()> onMinimise;
    std::function<void()> onMaximise;
    std::function<void()> onClose;
    std::function<void(const QString&)> onShown; // the page became the one on view

    static constexpr int kTitleHeight = 40;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    imaging::PngImage* MakeButton(int index);

    Look m_look;
    imaging::PngImage* m_winCmd[3] = { nullptr, nullptr, nullptr };
    QWidget* m_content = nullptr;
};

} // namespace shell
