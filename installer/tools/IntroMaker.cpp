// Build-time tool: draws the intro video of the setup program frame by frame and writes it as a
// Motion-JPEG AVI (every frame a JPEG picture), a format the media backends decode everywhere.
//   veltrana_intro_maker <output> [seconds]

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Each picture is drawn by Frame from its position in the clip, compressed to JPEG in memory by
// main and collected in a list. Avi then needs the whole list at once, because its headers carry
// the frame count and the largest frame size. The finished bytes go to disk in one write. Size and
// rate are shared by the drawing code and the AVI headers, so a change here reaches both.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 12;

QFont Font(qreal pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(int(pixelSize));
    font.setBold(bold);
    return font;
}

// A steady pseudo-random series, so that every build draws the same stars.
quint32 Next(quint32& seed)
{
    // Unsigned arithmetic wraps at 32 bits by definition, so the series is the same on every
    // platform. The low bits of such a series repeat quickly, hence the shift.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// Needs a count of at least 2, since t divides by count - 1. The picture depends on nothing but
// the two arguments.
QImage Frame(int index, int count)
{
    const double t = double(index) / double(count - 1); // 0 … 1
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(0x14, 0x1F, 0x3A));
    sky.setColorAt(0.6, QColor(0x1F, 0x4E, 0x8C));
    sky.setColorAt(1, QColor(0x3A, 0x8E, 0xE6));
    p.fillRect(image.rect(), sky);

    // The seed starts afresh in every frame, so star i keeps its place, phase and size and only t
    // changes it. Adding, dropping or reordering a Next call moves the stars.
    quint32 seed = 20261212;
    for (int i = 0; i < 90; ++i) {
        const double x = Next(seed) % kWidth;
        const double y = Next(seed) % (kHeight * 2 / 3);
        const double phase = (Next(seed) % 1000) / 1000.0;
        // The absolute sine repeats whenever its factor of pi grows by 1, so each star pulses
        // three times in the clip, between 35% and full brightness.
        const double glow = 0.35 + 0.65 * std::fabs(std::sin((t * 3 + phase) * M_PI));
        const double r = 0.6 + (Next(seed) % 100) / 60.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(255 * glow)));
        p.drawEllipse(QPointF(x - t * 30, y), r, r);
    }

    // The aurora band drifting across.
    QPainterPath wave;
    wave.moveTo(0, kHeight * 0.72);
    // 640 is a multiple of 8, so the last point lies exactly on the right edge and the area below
    // closes without a slanted side.
    for (int x = 0; x <= kWidth; x += 8)
        wave.lineTo(x, kHeight * 0.72 + 22 * std::sin(x / 90.0 + t * 4));
    wave.lineTo(kWidth, kHeight);
    wave.lineTo(0, kHeight);
    wave.closeSubpath();
    p.fillPath(wave, QColor(0x80, 0xB1, 0xE8, 90));

    // The ring grows in, then the name appears.
    const double grow = std::min(1.0, t * 2.2);
    const QPointF centre(kWidth / 2.0, kHeight * 0.4);
    // The extra 1 keeps the radius above zero in the first frame, where grow is 0.
    QRadialGradient halo(centre, 90 * grow + 1);
    halo.setColorAt(0, QColor(255, 255, 255, 90));
    halo.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(halo);
    p.drawEllipse(centre, 90 * grow + 1, 90 * grow + 1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 230), 6 * grow + 0.5));
    // Qt counts arc angles in sixteenths of a degree from three o'clock, and a negative span runs
    // clockwise. With grow = 0.5 the arc runs from the top to the bottom.
    p.drawArc(QRectF(centre.x() - 52 * grow, centre.y() - 52 * grow, 104 * grow, 104 * grow), 90 * 16,
        -int(360 * 16 * grow));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xC2, 0x3D));
    // The same arc end in radians, so the dot rides on its tip. As y points down, a growing angle
    // turns clockwise: grow = 0.5 gives pi / 2, the bottom.
    const double angle = grow * 2 * M_PI - M_PI / 2;
    p.drawEllipse(QPointF(centre.x() + 52 * grow * std::cos(angle), centre.y() + 52 * grow * std::sin(angle)), 7 * grow,
        7 * grow);

    // The name fades in from t = 0.4 to 0.7 and the line below it from 0.6 to 0.9, so both stand
    // complete for the last tenth.
    const double text = std::clamp((t - 0.4) / 0.3, 0.0, 1.0);
    p.setPen(QColor(255, 255, 255, int(255 * text)));
    p.setFont(Font(40, true));
    p.drawText(QRectF(0, kHeight * 0.62, kWidth, 54), Qt::AlignCenter, QStringLiteral("星澜浏览器 4"));
    const double line = std::clamp((t - 0.6) / 0.3, 0.0, 1.0);
    p.setPen(QColor(0xE8, 0xF1, 0xFB, int(230 * line)));
    p.setFont(Font(17, false));
    p.drawText(QRectF(0, kHeight * 0.62 + 58, kWidth, 30), Qt::AlignCenter, QStringLiteral("更快 · 更轻 · 更安心 —— 正在为您安装"));
    return image;
}

void Put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void Put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void PutTag(QByteArray& out, const char* tag)
{
    out.append(tag, 4);
}

// Takes an offset and not a pointer, because appending may move the array's memory.
void SetSize(QByteArray& out, int at, int size)
{
    qToLittleEndian(quint32(size), out.data() + at);
}

// Sizes are unknown when a chunk begins, so a zero is written, its offset kept, and SetSize fills
// it in once the contents are there.
QByteArray Avi(const std::vector<QByteArray>& frames)
{
    quint32 largest = 0;
    for (const QByteArray& f : frames)
        largest = std::max<quint32>(largest, quint32(f.size()));
    const auto count = quint32(frames.size());

    QByteArray out;
    PutTag(out, "RIFF");
    Put32(out, 0);
    PutTag(out, "AVI ");

    PutTag(out, "LIST");
    const int hdrlSize = out.size();
    Put32(out, 0);
    PutTag(out, "hdrl");
    PutTag(out, "avih");
    // Fourteen 32-bit fields follow; adding or removing one means changing this number.
    Put32(out, 56);
    Put32(out, 1000000 / kFps);
    Put32(out, largest * kFps);
    Put32(out, 0);
    Put32(out, 0x10); // has an index
    Put32(out, count);
    Put32(out, 0);
    Put32(out, 1);
    Put32(out, largest);
    Put32(out, kWidth);
    Put32(out, kHeight);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);

    PutTag(out, "LIST");
    const int strlSize = out.size();
    Put32(out, 0);
    PutTag(out, "strl");
    PutTag(out, "strh");
    Put32(out, 56);
    PutTag(out, "vids");
    PutTag(out, "MJPG");
    Put32(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    // Rate over scale gives exactly 12 frames a second, whereas the main header holds whole
    // microseconds, 83333.
    Put32(out, 1);
    Put32(out, kFps);
    Put32(out, 0);
    Put32(out, count);
    Put32(out, largest);
    Put32(out, 0xFFFFFFFF);
    Put32(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, kWidth);
    Put16(out, kHeight);
    PutTag(out, "strf");
    Put32(out, 40);
    Put32(out, 40);
    Put32(out, kWidth);
    Put32(out, kHeight);
    Put16(out, 1);
    Put16(out, 24);
    PutTag(out, "MJPG");
    Put32(out, kWidth * kHeight * 3);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    // Both lists end here, so both sizes must be set before anything more is appended. The 4
    // leaves out the size field itself.
    SetSize(out, strlSize, out.size() - strlSize - 4);
    SetSize(out, hdrlSize, out.size() - hdrlSize - 4);

    PutTag(out, "LIST");
    const int moviSize = out.size();
    Put32(out, 0);
    const int moviStart = out.size();
    PutTag(out, "movi");
    QByteArray index;
    for (const QByteArray& f : frames) {
        PutTag(index, "00dc");
        Put32(index, 0x10); // a key frame
        // Counted from the movi tag and taken before the chunk is appended, so the first frame has
        // offset 4.
        Put32(index, quint32(out.size() - moviStart));
        Put32(index, quint32(f.size()));
        PutTag(out, "00dc");
        Put32(out, quint32(f.size()));
        out.append(f);
        // Chunks start at even offsets. The padding byte counts in the list's size but not in the
        // frame's: 4001 bytes are recorded as 4001 and occupy 4002.
        if (f.size() % 2)
            out.append('\0');
    }
    SetSize(out, moviSize, out.size() - moviSize - 4);
    PutTag(out, "idx1");
    Put32(out, quint32(index.size()));
    out.append(index);
    SetSize(out, 4, out.size() - 8);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: veltrana_intro_maker <output> [seconds]\n");
        return 2;
    }
    // Text that is not a number converts to 0 and so gives one second, not four. The minimum of 12
    // frames also satisfies Frame.
    const int seconds = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 4;
    const int count = seconds * kFps;
    std::vector<QByteArray> frames;
    for (int i = 0; i < count; ++i) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(82);
        if (!writer.write(Frame(i, count))) {
            std::fprintf(stderr, "veltrana_intro_maker: cannot encode frame %d\n", i);
            return 1;
        }
        frames.push_back(jpeg);
    }
    // The data goes to a temporary file that replaces the target only on commit, so a failure
    // leaves an earlier output as it was.
    QSaveFile file(args.at(1));
    if (!file.open(QIODevice::WriteOnly) || file.write(Avi(frames)) < 0 || !file.commit()) {
        std::fprintf(stderr, "veltrana_intro_maker: cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
