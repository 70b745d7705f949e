#pragma once

// The install question: 安装 or 取消 before a store's installer is fetched and run.

#include "panels/layer/LayerCard.h"

#include <QRect>
#include <QtGlobal>
#include <memory>

class QInputEvent;
class QMouseEvent;
class QPixmap;
class QPointF;
class QWidget;

namespace imaging {
class OneShotTimer;
}

namespace panels {

class InstallCard final : public LayerCard
{
public:
    explicit InstallCard(nMenu& layer);
    ~InstallCard() override;

    // 安装 counts only once the card has stood this long with no press, release or key, and
    // with the browser's window active and nothing of ours over it: input already on its way
    // as the card came, or still coming, answers nothing.
    static constexpr int kInstallArmMs = 1000;
    // A key or press this soon after the one before it is part of a stream (a game's clicks,
    // typing, a held key): it is never an answer and starts the wait again.
    static constexpr int kInstallStreamMs = 500;
    // With the keys on 安装 (a Tab made once armed), 安装 counts after a quiet wait drawn anew
    // each time between these.
    static constexpr int kInstallKeyArmMs = 1500;
    static constexpr int kInstallKeyArmMaxMs = 2500;

    // Opens the question (nMenu::aShowInstallQuestion); one that stands is left as it is.
    void Show(const QPixmap& picture, bool theme, const QString& name, const QString& asker);
    // The page that asked went away: the card closes as 取消.
    void Withdraw();

    bool InstallQuestionOpen() const { return m_asking; }
    bool InstallArmed() const { return m_armed; }
    // The button the keys act on: 0 取消, 1 安装.
    int InstallFocus() const { return m_focus; }
    QRect InstallQuestionArea() const;

    void Build() override;
    void Close() override;
    bool AwaitsAnswer() const override;
    bool OwnsKeys() const override;
    // The keys while the answered card fades out: it swallows them.
    bool KeyPress(QKeyEvent* e) override;
    void Hidden() override;
    bool Filter(QObject* watched, QEvent* e) override;

private:
    class InputWatch;
    // Starts the watch over the application's input (see InstallCardInput.cpp).
    void WatchInput();
    // The card somewhere in the page area, and its parts' places for the trace.
    void PlaceCard();
    void Fade(qint32 opacity);
    void Answer(bool install);
    void EndAsking();
    void SetFocus(int button);
    // Every press, release and key of the application while the question stands; true when it
    // is taken (it reaches nothing else).
    bool Input(QObject* watched, QEvent* e);
    // Notes a press or key (`press`) as the latest input and restarts the stream's half second;
    // returns whether it may answer: 安装 stands armed and nothing came lately. A release
    // (`!press`) is only noted.
    bool NoteInput(const QInputEvent* e, bool press);
    bool Mouse(QMouseEvent* e, bool press);
    bool KeyOnCard(QKeyEvent* e);
    // Input came, or the card was covered or lost the keys: 安装 counts again only after a
    // whole quiet wait, with 取消 focused unless the input was the Tab that moved to 安装.
    void RestartWait();
    void Arm();
    // Whether the card may count an answer now: it stands, the window holds the keys and
    // nothing of ours (a menu, a dialog) is open over it.
    bool Unobstructed() const;
    bool OnInstall(const QPointF& global) const;

    QObject* m_watch = nullptr; // a child of the layer
    QWidget* m_ring = nullptr; // the focus mark, around the button with the keys
    std::unique_ptr<imaging::OneShotTimer> m_armTimer;
    std::unique_ptr<imaging::OneShotTimer> m_pressLately; // running: a key or press came lately
    bool m_asking = false; // from the opening until the answer has left
    bool m_standing = false; // the card has faded in
    bool m_windowAway = false; // the window lost the keys and has not had them back
    bool m_armed = false;
    bool m_pressOnInstall = false; // the armed 安装 was pressed; its release answers
    // Since 安装 was armed the pointer has been off it: a press on it is one that came onto it.
    bool m_pointerCame = false;
    QRect m_lastInstall; // where 安装 stood for the question before, in the layer
    quint64 m_lastPressAt = 0; // the system's time of the latest press or key (0: none)
    quint64 m_lastInputAt = 0; // ... of the latest press, release or key
    int m_focus = 0;
};

} // namespace panels
