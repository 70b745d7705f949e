// A page's requests to download reach the person one new-download box at a time: each page's gate
// (pageview::PageDownloadGate) says what becomes of a request, and the form shows its box, or the
// question once for all the page asked for beyond it, when the layer is free. What the layer did
// meanwhile (a box answered or put away, the question answered) is read from the layer as it
// happens, so a page can never line up boxes behind each other.
#include "mainwindow/form/frmPage.h"

#include "pageview/PageDownloadGate.h"
#include "pageview/PageEngine.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "panels/layer/nMenu.h"
#include "panels/layer/MessageBoxCard.h"
#include "shell/Settings.h"

#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace mainwindow {

using pageview::PageDownloadGate;

namespace {
const QString kQuestionFlag = QStringLiteral("pagedownloads");
} // namespace

void frmPage::RoutePageDownloads()
{
    connect(m_fWeb, &pageview::mWB::PageDownloadAsked, this, &frmPage::OnPageDownload);
    // A card went, or a waiting one came: a box or question of a page may have gone with it.
    connect(m_mMenu, &panels::nMenu::ChangeVisible, this, [this](bool shown) {
        if (!shown)
            SettlePageDownloadsSoon();
    });
    connect(m_mMenu, &panels::nMenu::OpeningWaits, this, [this](bool waits) {
        if (!waits)
            SettlePageDownloadsSoon();
    });
    connect(m_mMenu, &panels::nMenu::MsgBoxChoose, this, [this](bool yes, const QString& flag) {
        if (flag == kQuestionFlag && m_downloadAskPage)
            AnswerPageDownloads(yes);
    });
}

void frmPage::OnPageDownload(pageview::mWN* page, const QString& url)
{
    ShowPageAfterDownload(url);
    if (!page)
        return;
    // The person's own command of the page menu gets its box as any command of theirs does.
    if (page->DownloadByMenu()) {
        m_mMenu->ShowWhenFree([this, url] {
            ForgetPageDownloadBox();
            m_mMenu->aShowNewDw(Snapshot(), url, m_settings->DownloadPath);
        }, panels::KeyOf(page), panels::Opening::NewDownload);
        return;
    }
    SettlePageDownloads();
    PageDownloadGate& gate = page->DownloadGate();
    switch (gate.Request(url)) {
    case PageDownloadGate::Step::ShowBox:
        page->Trace(QStringLiteral("page downloads: box for ") + url);
        ShowPageDownloadBox(page, url);
        break;
    case PageDownloadGate::Step::Ask:
        page->Trace(QStringLiteral("page downloads: held ") + url + QStringLiteral(", the question comes"));
        AskAboutPageDownloads(page);
        break;
    case PageDownloadGate::Step::Hold:
        page->Trace(QStringLiteral("page downloads: held ") + url);
        // After 允许 with no box of the page in the layer, its turn is now.
        SettlePageDownloads();
        break;
    case PageDownloadGate::Step::Drop:
        page->Trace(QStringLiteral("page downloads: dropped ") + url);
        break;
    }
}

void frmPage::ShowPageDownloadBox(pageview::mWN* page, const QString& url)
{
    if (std::find(m_downloadPages.cbegin(), m_downloadPages.cend(), page) == m_downloadPages.cend())
        m_downloadPages.emplace_back(page);
    QPointer<pageview::mWN> asker(page);
    // A box the person is answering stays: the page's box comes after it.
    m_mMenu->ShowWhenFree([this, asker, url] {
        // A page that went meanwhile took its box along.
        if (!asker)
            return;
        ForgetPageDownloadBox();
        asker->DownloadGate().BoxShown();
        m_downloadBoxPage = asker;
        m_mMenu->aShowNewDw(Snapshot(), url, m_settings->DownloadPath);
    }, panels::KeyOf(page), panels::Opening::NewDownload);
}

void frmPage::AskAboutPageDownloads(pageview::mWN* page)
{
    if (std::find(m_downloadPages.cbegin(), m_downloadPages.cend(), page) == m_downloadPages.cend())
        m_downloadPages.emplace_back(page);
    QPointer<pageview::mWN> asker(page);
    m_mMenu->ShowWhenFree([this, asker] {
        if (!asker)
            return;
        PageDownloadGate& gate = asker->DownloadGate();
        // The page was left while the question waited: there is nothing left to ask about.
        if (gate.State() != PageDownloadGate::Decision::Asking) {
            gate.Answer(false);
            return;
        }
        gate.QuestionShown();
        m_downloadAskPage = asker;
        asker->Trace(QStringLiteral("page downloads: the question for %1 held").arg(gate.Held()));
        QString site = QUrl(asker->Engine().Location()).host();
        if (site.size() > 40)
            site = site.left(39) + QChar(0x2026);
        const QString who = site.isEmpty() ? QStringLiteral("这个网页") : QStringLiteral("网页 ") + site + QStringLiteral(" ");
        m_mMenu->aShowMsgBox(Snapshot(), QStringLiteral("此网页想下载多个文件"),
            who + QStringLiteral("想接连下载多个文件。允许：逐个为它们打开下载框；阻止：不再接受这个网页的下载，直到离开这个网页。"),
            true, kQuestionFlag, QStringLiteral("允许"), QStringLiteral("阻止"));
    }, panels::KeyOf(page), panels::Opening::Message);
}

void frmPage::AnswerPageDownloads(bool allow)
{
    const QPointer<pageview::mWN> page = m_downloadAskPage;
    m_downloadAskPage = nullptr;
    if (!page)
        return;
    page->DownloadGate().Answer(allow);
    page->Trace(allow ? QStringLiteral("page downloads: allowed") : QStringLiteral("page downloads: blocked"));
    SettlePageDownloadsSoon();
}

void frmPage::ForgetPageDownloadBox()
{
    if (const QPointer<pageview::mWN> page = std::exchange(m_downloadBoxPage, nullptr)) {
        page->DownloadGate().BoxClosed();
        page->Trace(QStringLiteral("page downloads: box closed"));
    }
}

void frmPage::SettlePageDownloadsSoon()
{
    // Once the layer's own handling of the event is done (the question's answer comes after the
    // layer hid, and a waiting card comes after that).
    if (m_downloadSettleDue)
        return;
    m_downloadSettleDue = true;
    QTimer::singleShot(0, this, [this] {
        m_downloadSettleDue = false;
        SettlePageDownloads();
    });
}

void frmPage::SettlePageDownloads()
{
    const bool layerShown = !m_mMenu->isHidden();
    if (m_downloadBoxPage && !(layerShown && m_mMenu->Shown(QStringLiteral("Ndw_Bj"))))
        ForgetPageDownloadBox();
    // The question put away unanswered (its ✕, or a card that took its place) answers no.
    const bool questionShown = layerShown && m_mMenu->Shown(QStringLiteral("Msg_Bj"))
        && m_mMenu->MessageBox().MsgFlag() == kQuestionFlag;
    if (m_downloadAskPage && !questionShown)
        AnswerPageDownloads(m_mMenu->MessageBox().MsgFlag() == kQuestionFlag
            && m_mMenu->MessageBox().MsgChoice() == panels::MessageBoxCard::Choice::Ok);

    const bool nothingWaits = m_mMenu->WaitingOpenings() == 0;
    for (const QPointer<pageview::mWN>& page : std::vector<QPointer<pageview::mWN>>(m_downloadPages)) {
        if (!page)
            continue;
        PageDownloadGate& gate = page->DownloadGate();
        // A box or question that waited in the layer's queue and is no longer there never came.
        if (nothingWaits && gate.Box() == PageDownloadGate::Card::Waiting)
            gate.BoxClosed();
        if (nothingWaits && gate.Question() == PageDownloadGate::Card::Waiting)
            gate.Answer(false);
        // After 允许 the held ones come in turn.
        const QString next = gate.TakeNext();
        if (!next.isEmpty()) {
            page->Trace(QStringLiteral("page downloads: box for ") + next);
            ShowPageDownloadBox(page, next);
        }
    }
    m_downloadPages.erase(std::remove_if(m_downloadPages.begin(), m_downloadPages.end(),
        [](const QPointer<pageview::mWN>& page) {
            if (!page)
                return true;
            PageDownloadGate& gate = page->DownloadGate();
            return gate.Box() == PageDownloadGate::Card::None && gate.Question() == PageDownloadGate::Card::None
                && gate.Held() == 0;
        }), m_downloadPages.end());
}

} // namespace mainwindow
