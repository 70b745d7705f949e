#pragma once

#include <QImage>
#include <memory>

namespace pageview {

// A picture put aside for later, packed small while it waits. Put keeps the picture as it is
// and packs it on a worker thread; once packed, the picture itself is let go. Take gives it
// back (unpacked as needed) and empties the shelf, whether the packing has ended or not.
// A shelf and its worker share their state: one can go before the other.
class ShelvedPicture
{
public:
    ShelvedPicture();
    ~ShelvedPicture();
    ShelvedPicture(const ShelvedPicture&) = delete;
    ShelvedPicture& operator=(const ShelvedPicture&) = delete;

    // Replaces what the shelf held. A null picture empties it.
    void Put(const QImage& picture);
    // The picture last put (null when none, or when its packing could not be undone).
    QImage Take();
    void Clear();
    bool IsEmpty() const;
    // Bytes the shelf holds now: the picture's until it is packed, then the packed ones.
    qsizetype HeldBytes() const;
    // Waits for a packing under way to end (tests).
    void WaitForPacking() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace pageview
