#pragma once

// The message box: a centred card with a title, a message and OK (or OK and Cancel) over a veil
// that dims the page picture; its answer reaches the host with MsgBoxChoose once it has faded out.

#include "panels/layer/LayerCard.h"

#include <QRect>
#include <QString>

class QPixmap;

namespace panels {

class MessageBoxCard final : public LayerCard
{
public:
    // The box's recorded answer.
    enum class Choice { None, Ok, Cancel };

    explicit MessageBoxCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Msg_"))
    {
    }
    void Build() override;
    bool Asks() const override { return true; }
    bool TakesEnter() const override { return true; }
    controls::mButton* DefaultButton() const override;
    void Close() override;

    // A choice names its two buttons by `okCaption` and `cancelCaption` (确认 and 取消 when empty).
    void Show(const QPixmap& picture, const QString& title, const QString& message, bool choose,
        const QString& flag, const QString& okCaption, const QString& cancelCaption);
    // A press on the veil, which covers the whole layer while it shows.
    void VeilPressed();

    // Where the box's face stands in the layer, empty while it is not on view: a dialog of the
    // browser's own, which the night tint leaves as it is.
    QRect MsgBoxArea() const;
    Choice MsgChoice() const { return m_choice; }
    QString MsgFlag() const { return m_flag; }

private:
    // The layer builds the install question's box card through this one until it is a card.
    friend class nMenu;

    void Fade(qint32 opacity);
    void Answer(Choice choice);

    Choice m_choice = Choice::None;
    QString m_flag;
};

} // namespace panels
