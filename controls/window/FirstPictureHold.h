#pragma once

#include <QObject>
#include <QPointer>

#include <thread>

class QWidget;

namespace controls {

// Keeps a window's second drawing from stalling the interface thread while the X server takes in
// its first picture.
//
// The toolkit hands a window's pictures to the server through shared memory, and before drawing
// again over a part it has handed over it waits until the server has read it. The first picture
// of a new window is a costly read for the server (it maps the whole memory block anew, tens of
// ms for a browser window on a virtual machine). Whatever is drawn meanwhile, a title that came
// in or a first page frame, would make the interface thread wait all that time, while the web
// engine's steps wait for that thread.
//
// Installed on a top-level window before it is first shown, the hold lets its first drawing go
// by, then asks the server a question that it answers only after the picture. Until the answer
// is in, the window's drawing is put off (the interface thread goes on with everything else);
// then all that was put off is drawn at once, and the hold goes. Without an X11 display nothing
// is held.
class FirstPictureHold : public QObject
{
    Q_OBJECT
public:
    // Holds `window`'s drawing after its first picture; the hold goes with the window.
    static FirstPictureHold* Install(QWidget* window);
    ~FirstPictureHold() override;

    // Drawing is being held (the first picture went out and the server has not answered yet).
    bool Holding() const { return m_holding; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The server has taken in the first picture; what was put off is on its way.
    void Released();

private:
    explicit FirstPictureHold(QWidget* window);

    // Right after the first picture went out: asks the server, and waits on a thread of its own.
    void AskServer();
    void Release();

    QPointer<QWidget> m_window;
    bool m_firstSeen = false;
    bool m_holding = false;
    bool m_owed = false; // a drawing was put off
    bool m_done = false;
    std::thread m_waiter;
};

} // namespace controls
