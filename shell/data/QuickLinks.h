#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <array>

namespace shell {

// The nine quick-link slots: title, address and thumbnail picture of each. Slot numbers
// outside 0..8 read as empty and change nothing.
class QuickLinks : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSlots = 9;

    explicit QuickLinks(QObject* parent = nullptr);

    static bool IsSlot(int i) { return i >= 0 && i < kSlots; }

    QString QLTitle(int i) const;
    QString QLUrl(int i) const;
    QImage QlPic(int i) const;

    void SetQLTitle(int i, const QString& title);
    void SetQLUrl(int i, const QString& url);
    // A null image leaves the slot without a picture.
    void SetQlPic(int i, const QImage& picture);

Q_SIGNALS:
    void SlotChanged(int slot);

private:
    struct Slot
    {
        QString title;
        QString url;
        QImage picture;
    };
    std::array<Slot, kSlots> m_slots;
};

} // namespace shell
