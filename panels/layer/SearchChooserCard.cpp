// The search-engine chooser: a small drop-down card of six rows (five engines and the user's own
// search) with a blue highlight bar that glides after the pointer; a click on a row names the
// engine to the host and closes the card.

#include "panels/layer/SearchChooserCard.h"

#include "controls/common/RepeatingTimer.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/nMenu.h"
#include "panels/toolbox/HotLabel.h"
#include "panels/toolbox/ToolPictures.h"

#include <QLabel>
#include <cmath>

namespace panels {

using imaging::PngImage;

namespace {

const int kRows = 6;

// One row of the chooser. The key is compared with the type given to Show and is sent to the host
// on a click. The index in kEngines also selects the row's icon and control names, so reordering
// the table means reordering the pictures; row 5 must stay the fallback.
struct Engine
{
    const char* key;
    const char* caption;
};
const Engine kEngines[kRows] = { { "baidu", "使用百度搜索" }, { "google", "使用谷歌搜索" }, { "bing", "使用必应搜索" },
    { "yahoo", "使用雅虎搜索" }, { "so", "使用360搜索" }, { "normal", "使用默认搜索" } };

// Builds the indexed control name: prefix "Sch_LbOn" with k = 3 gives "Sch_LbOn(3)".
QString Row(const char* prefix, int k)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(prefix)).arg(k);
}

} // namespace

SearchChooserCard::SearchChooserCard(nMenu& layer)
    : LayerCard(layer, QStringLiteral("Sch_"))
{
}

// Defined here because the header only forward-declares RepeatingTimer, and unique_ptr needs the
// complete type to delete it.
SearchChooserCard::~SearchChooserCard() = default;

// Creates the controls from back to front: bar, icons and captions, then the click areas. The bar
// and icons let the mouse through, and the areas' handlers set the values that SchTick reads.
void SearchChooserCard::Build()
{
    DropPlaceholder(QStringLiteral("Sch_Bj"));
    m_schTimer = std::make_unique<controls::RepeatingTimer>([this] { SchTick(); }, Clock());

    PngImage* card = NewImage(&Layer(), QStringLiteral("Sch_Bj"), pictures::SearchCard());
    card->SetOpacity(0);
    connect(card, &PngImage::FadeTerminated, this, &SearchChooserCard::SchFade);
    PictureBox* box = NewBox(QStringLiteral("Sch_Pic"), 130, 199);

    PngImage* bar = NewImage(box, QStringLiteral("Sch_Bj2"), pictures::SearchHighlight());
    bar->SetOpacity(30);
    bar->move(0, 4);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int k = 0; k < kRows; ++k) {
        PngImage* icon = NewImage(box, Row("Sch_ICO", k), pictures::SearchIcon(k));
        // Rows are 32 apart starting at 4, so row 3 has its icon at y = 100. Row 5 has its own
        // position, 8 right of and 9 below the regular one.
        icon->move(k == 5 ? QPoint(12, 173) : QPoint(4, 4 + 32 * k));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        QLabel* caption = NewLabel(box, Row("Sch_Lbl", k), 9);
        caption->setText(QString::fromUtf8(kEngines[k].caption));
        caption->setGeometry(36, 11 + 32 * k, k == 4 ? 69 : 72, 17);
    }
    // The click areas lie over everything else of their row.
    for (int k = 0; k < kRows; ++k) {
        auto* area = Add(new HotLabel(box), Row("Sch_LbOn", k));
        area->setGeometry(0, 4 + 32 * k, k == 0 ? 130 : 138, 32);
        area->setCursor(Qt::PointingHandCursor);
        // Only sets the target; the bar itself is moved by SchTick.
        connect(area, &HotLabel::MouseMove, this, [this, area] { m_schMarkTarget = area->y(); });
        connect(area, &HotLabel::MouseDown, this, [this, area] {
            PngImage* highlight = Image(QStringLiteral("Sch_Bj2"));
            // The glide position must jump along with the bar, or the next tick would pull it back
            // towards the old place.
            m_schBarTop = area->y();
            highlight->move(0, area->y());
            highlight->FadeInOut(80);
        });
        connect(area, &HotLabel::MouseUp, this, [this] { FadeTo(QStringLiteral("Sch_Bj2"), 30); });
        connect(area, &HotLabel::Click, this, [this, k] {
            // The engine is named before the card starts to close.
            emit Layer().ReSchMenu(QString::fromLatin1(kEngines[k].key));
            OutsideClick();
        });
    }
}

// Places the card, puts the bar on the current engine's row and starts the first half of the fade;
// SchFade shows the box and does the rest.
void SearchChooserCard::Show(const QPixmap& mCutScreenPic, const QString& aSearchType)
{
    SetPicture(mCutScreenPic);
    emit Layer().ChangeSize();
    PngImage* card = Image(QStringLiteral("Sch_Bj"));
    card->move(61, 41);
    // The box is placed separately from the card, so it has to be moved with it: (61, 41) gives
    // (83, 67).
    Control(QStringLiteral("Sch_Pic"))->move(card->x() + 22, card->y() + 26);
    card->SetOpacity(0);

    int row = 5; // any other key, letter case included, is the user's own search
    for (int k = 0; k < 5; ++k)
        if (aSearchType == QLatin1String(kEngines[k].key)) {
            row = k;
            break;
        }
    QWidget* bar = Control(QStringLiteral("Sch_Bj2"));
    // For "bing" the row is 2 and the bar starts at 4 + 2 * 32 = 68. Position and target are set
    // equal, so it rests there until the pointer moves.
    bar->move(0, Control(Row("Sch_LbOn", row))->y());
    m_schBarTop = bar->y();

    emit Layer().ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("Sch_"), { QStringLiteral("Sch_Pic") });
    card->FadeInOut(50);
    m_schMarkTarget = bar->y();
    m_schTimer->Stop();
    m_schTimer->Start(15);
}

// Uses the opacity at which a fade ended as the state: 50 is the middle of opening, 49 the middle
// of closing and 1 the end of closing. The box is shown or hidden at the midpoint, and 100 matches
// no branch, so opening stops there. Changing one of these numbers breaks the chain.
void SearchChooserCard::SchFade(qint32 opacity)
{
    if (opacity == 50) {
        Control(QStringLiteral("Sch_Pic"))->setVisible(true);
        FadeTo(QStringLiteral("Sch_Bj"), 100);
    } else if (opacity == 49) {
        Control(QStringLiteral("Sch_Pic"))->setVisible(false);
        FadeTo(QStringLiteral("Sch_Bj"), 1);
    } else if (opacity == 1) {
        m_schTimer->Stop();
        HideLayer();
    }
}

bool SearchChooserCard::SchTimerOn() const
{
    // The timer does not exist until Build has run, hence the null test.
    return m_schTimer && m_schTimer->IsActive();
}

void SearchChooserCard::SchTick()
{
    if (Control(QStringLiteral("Sch_Bj"))->isHidden()) {
        // Another card took the layer (or the layer went): the bar has nothing left to follow.
        m_schTimer->Stop();
        return;
    }
    // Each tick covers a quarter of the remaining way, so the bar slows down as it arrives: from 4
    // to a target of 36 it goes to 12, 18, 22.5. The fractions stay in m_schBarTop and only the
    // drawn position is rounded.
    const double d = (m_schMarkTarget - m_schBarTop) / 4.0;
    m_schBarTop += d;
    // Quartering alone would only creep towards the target. Once the step rounds to 0, at a
    // distance of 2 or less, the bar is set exactly on it.
    if (std::nearbyint(d) == 0)
        m_schBarTop = m_schMarkTarget;
    QWidget* bar = Control(QStringLiteral("Sch_Bj2"));
    bar->move(0, int(std::nearbyint(m_schBarTop)));
}

// ---- the layer's members for this card

void nMenu::aShowSearchMenu(const QPixmap& mCutScreenPic, const QString& aSearchType)
{
    SearchChooser().Show(mCutScreenPic, aSearchType);
}

} // namespace panels
