#pragma once

#include "pages/welcome/WelcomeRules.h"
#include "pages/welcome/WelcomeSubPage.h"

#include <QImage>
#include <QString>
#include <QTimer>

class QLabel;

namespace imaging {
class PngImage;
}

namespace welcome {

class mWelNavigateCmd;

// The Navigation sub-page: five featured-site buttons and a fixed directory of six categories of
// seven sites, with a soft highlight that follows the pointer over the links. A click on a link or
// a featured button asks the host to open the site (ReOpenUrl); presses, moves and releases on the
// empty parts are reported so that the host can drag the sub-pages.
class mWelNavigate : public WelcomeSubPage
{
    Q_OBJECT
public:
    static constexpr int kCategories = 6;
    static constexpr int kLinksPerCategory = 7;
    static constexpr int kLinks = kCategories * kLinksPerCategory;
    static constexpr int kFeatured = 5;
    static constexpr int kComicMs = 20;
    static constexpr double kTitleRest = 480; // twips
    static constexpr int kHighlightOpacity = 20;
    // A featured button showing this instead of an address has no site yet.
    static inline const QString kNoSite = QStringLiteral("将喜爱的站点告诉我们吧");

    // ---- the directory (fixed)
    static QString CategoryName(int category);
    // Link i: its site's name and address; its row and column (0 = leftmost).
    static QString LinkName(int link);
    static QString LinkUrl(int link);
    static int LinkRow(int link) { return link / kLinksPerCategory; }
    static int LinkColumn(int link);
    static QString FeaturedName(int k);
    static QString FeaturedUrl(int k);
    static QImage FeaturedPicture(int k);
    static QImage TitlePicture();
    // One step of the title slide toward its resting place (halves to even).
    static int TitleStep(double left) { return RoundHalfEven(RoundHalfEven(kTitleRest - left) / 5.0); }

    explicit mWelNavigate(QWidget* parent = nullptr);

    void mComicStart() override;
    void tSetBackColor(const QColor& colour) override;

    // ---- parts and state
    mWelNavigateCmd* Nav(int k) const { return m_nav[k]; }
    QLabel* LbSit(int i) const { return m_links[i]; }
    QLabel* LbTitle(int r) const { return m_titles[r]; }
    imaging::PngImage* ImgSitBj() const { return m_highlight; }
    imaging::PngImage* Title() const { return m_title; }
    QWidget* PicNp() const { return m_surface; }
    QWidget* PicNb() const { return m_panel; }
    double TitleLeft() const { return m_titleLeft; }
    bool Sliding() const { return m_comic.isActive(); }

signals:
    void ReOpenUrl(const QString& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ComicTick();
    void PlaceTitle();
    void CentreHighlight(QLabel* link);
    void FeaturedClick(int k);

    mWelNavigateCmd* m_nav[kFeatured] = {};
    QWidget* m_panel = nullptr; // PicNb
    QWidget* m_surface = nullptr; // PicNp
    QLabel* m_titles[kCategories] = {}; // LbTitle
    imaging::PngImage* m_titlePills[kCategories] = {}; // ImgTitleBj
    QLabel* m_links[kLinks] = {}; // LbSit
    imaging::PngImage* m_highlight = nullptr; // ImgSitBj
    imaging::PngImage* m_title = nullptr; // mcTitle
    double m_titleLeft = kTitleRest;
    QTimer m_comic; // TimComic
};

} // namespace welcome
