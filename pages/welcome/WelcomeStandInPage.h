#pragma once

#include "pages/welcome/WelcomeSubPage.h"

#include <QString>

namespace welcome {

// The History and Navigation sub-pages until their own content arrives: the sub-page's title
// and a calm grid of empty tiles in the welcome page's colours. They can be dragged like any
// sub-page and slide their title in when they come on view.
class WelcomeStandInPage : public WelcomeSubPage
{
    Q_OBJECT
public:
    enum class Kind { History, Navigate };

    explicit WelcomeStandInPage(Kind kind, QWidget* parent = nullptr);

    void mComicStart() override;
    void LoadHistory() override { ++m_historyLoads; }

    Kind kind() const { return m_kind; }
    int ComicStarts() const { return m_comicStarts; }
    int HistoryLoads() const { return m_historyLoads; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    Kind m_kind;
    int m_titleOffset = 0; // slide-in of the title, in pixels still to go
    int m_titleTimer = 0;
    int m_comicStarts = 0;
    int m_historyLoads = 0;
};

} // namespace welcome
