#include "pageview/ShelvedPicture.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QWaitCondition>
#include <zlib.h>

namespace pageview {

struct ShelvedPicture::State
{
    mutable QMutex mutex;
    mutable QWaitCondition packed;
    QImage picture; // until packed
    QByteArray bytes; // the packed pixels
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    qsizetype bytesPerLine = 0;
    qreal devicePixelRatio = 1;
    quint64 generation = 0; // counts Put and Clear: a packing of an older picture is dropped
    bool packing = false;
};

namespace {

// Pages are mostly runs of one colour and pack to a small part of their size at zlib's fastest
// level, quickly enough for a worker. A picture that packs to more than three quarters of its
// size (a photograph filling the page) is kept as it is: unpacking it would cost more than it saves.
QByteArray Pack(const QImage& picture)
{
    const auto length = static_cast<uLong>(picture.sizeInBytes());
    uLongf bound = compressBound(length);
    QByteArray out(static_cast<qsizetype>(bound), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, picture.constBits(), length, 1) != Z_OK
        || bound > length / 4 * 3)
        return {};
    out.truncate(static_cast<qsizetype>(bound));
    out.squeeze();
    return out;
}

} // namespace

ShelvedPicture::ShelvedPicture()
    : m_state(std::make_shared<State>())
{
}

ShelvedPicture::~ShelvedPicture() = default;

void ShelvedPicture::Put(const QImage& picture)
{
    QMutexLocker lock(&m_state->mutex);
    const quint64 generation = ++m_state->generation;
    m_state->bytes.clear();
    m_state->picture = picture;
    if (picture.isNull())
        return;
    m_state->size = picture.size();
    m_state->format = picture.format();
    m_state->bytesPerLine = picture.bytesPerLine();
    m_state->devicePixelRatio = picture.devicePixelRatio();
    m_state->packing = true;
    std::shared_ptr<State> state = m_state;
    QThreadPool::globalInstance()->start([state, picture, generation] {
        QByteArray bytes = Pack(picture);
        QMutexLocker lock(&state->mutex);
        if (state->generation == generation) {
            state->packing = false;
            if (!bytes.isEmpty()) {
                state->bytes = std::move(bytes);
                state->picture = QImage();
            }
        }
        state->packed.wakeAll();
    });
}

QImage ShelvedPicture::Take()
{
    QMutexLocker lock(&m_state->mutex);
    ++m_state->generation;
    m_state->packing = false;
    QImage picture = std::exchange(m_state->picture, QImage());
    const QByteArray bytes = std::exchange(m_state->bytes, QByteArray());
    if (!picture.isNull() || bytes.isEmpty())
        return picture;
    QImage unpacked(m_state->size, m_state->format);
    if (unpacked.isNull() || unpacked.bytesPerLine() != m_state->bytesPerLine)
        return {};
    auto length = static_cast<uLongf>(unpacked.sizeInBytes());
    if (uncompress(unpacked.bits(), &length, reinterpret_cast<const Bytef*>(bytes.constData()),
                   static_cast<uLong>(bytes.size())) != Z_OK
        || length != static_cast<uLongf>(unpacked.sizeInBytes()))
        return {};
    unpacked.setDevicePixelRatio(m_state->devicePixelRatio);
    return unpacked;
}

void ShelvedPicture::Clear()
{
    QMutexLocker lock(&m_state->mutex);
    ++m_state->generation;
    m_state->packing = false;
    m_state->picture = QImage();
    m_state->bytes.clear();
    m_state->bytes.squeeze();
}

bool ShelvedPicture::IsEmpty() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->picture.isNull() && m_state->bytes.isEmpty();
}

qsizetype ShelvedPicture::HeldBytes() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->picture.isNull() ? m_state->bytes.size() : m_state->picture.sizeInBytes();
}

void ShelvedPicture::WaitForPacking() const
{
    QMutexLocker lock(&m_state->mutex);
    while (m_state->packing)
        m_state->packed.wait(&m_state->mutex);
}

} // namespace pageview
