// PNG decoding speed on pictures like the browser's skins (16×16 to 1024×768; RGBA, palette,
// grey with alpha, RGB; some interlaced): the own decoder with zlib and with the own inflate,
// libpng and libspng (where installed) directly, and Qt's reader. Throughput counts decoded
// bytes (width × height × 4).

#include "imaging/codecs/PngDecoder.h"
#include "imaging/codecs/tests/BufferTarget.h"
#include "imaging/codecs/tests/LinkedZlib.h"
#include "tests/support/BenchTakingTurns.h"

#include <QImage>

#include <benchmark/benchmark.h>
#include <png.h>
#if defined(VELTRANA_BENCH_SPNG)
#include <spng.h>
#endif

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

using namespace imaging;

// Heap use of C++ allocations, to compare a decode's peak memory with the decoded size.
namespace {
// Bytes now held through operator new, and the highest value since g_peak was last set. Direct
// malloc calls, as C libraries make them, are not counted.
std::atomic<int64_t> g_current{0};
std::atomic<int64_t> g_peak{0};
} // namespace

// Replaces the global operator for the whole program. A request for 0 bytes becomes 1, because
// malloc(0) may return null while new must not.
void* operator new(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // Counts the usable size, not the requested one, since delete can ask malloc for the same
    // figure again and the two always cancel out.
    const int64_t now = g_current += int64_t(malloc_usable_size(p));
    int64_t peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has stored one at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept
{
    if (p) {
        // Must come before free: the block's size can only be asked while it is still allocated.
        g_current -= int64_t(malloc_usable_size(p));
        std::free(p);
    }
}
void operator delete[](void* p) noexcept { operator delete(p); }
// The sized forms ignore the size passed in, because the counter works with usable sizes.
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

struct Sample {
    std::vector<uint8_t> file;
    int64_t decodedBytes;
};

struct WriteState {
    std::vector<uint8_t>* out;
};

// libpng's write callback: the io pointer is the WriteState given to png_set_write_fn, and each
// chunk of output is appended to its vector.
void WriteToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* s = static_cast<WriteState*>(png_get_io_ptr(png));
    s->out->insert(s->out->end(), data, data + length);
}

// A skin-like picture: soft gradients, a rounded panel, a little noise; encoded by libpng
// in the given form.
Sample Make(int w, int h, int colorType, bool interlaced, unsigned seed)
{
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same noise on
    // every run.
    std::mt19937 rng(seed);
    const int channels = colorType == 6 ? 4 : colorType == 2 ? 3 : colorType == 4 ? 2 : 1;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * size_t(channels));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Offsets from the centre as fractions of the size, about -0.5 to 0.5, so the panel
            // covers some 70% of the width and 60% of the height at any size.
            const double dx = (x - w / 2.0) / w, dy = (y - h / 2.0) / h;
            const bool panel = std::fabs(dx) < 0.35 && std::fabs(dy) < 0.3;
            const int noise = int(rng() % 3);
            // The terms stay within a byte without clamping: outside the panel red reaches at most
            // 40 + 149 + 2 = 191.
            const int r = panel ? 235 : 40 + 150 * y / h + noise;
            const int g = panel ? 240 : 90 + 120 * x / w;
            const int b = panel ? 250 : 200 - 60 * y / h;
            // Outside the panel alpha falls with distance from the centre: 0.5 away gives 255 -
            // 200 = 55, and a corner, about 0.707 away, would go negative and is held at 0.
            const int a = panel ? 255 : std::max(0, 255 - int(400 * std::sqrt(dx * dx + dy * dy)));
            uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)];
            switch (colorType) {
            case 6: p[0] = uint8_t(r); p[1] = uint8_t(g); p[2] = uint8_t(b); p[3] = uint8_t(a); break;
            case 2: p[0] = uint8_t(r); p[1] = uint8_t(g); p[2] = uint8_t(b); break;
            case 4: p[0] = uint8_t((r + g + b) / 3); p[1] = uint8_t(a); break;
            // Palette indices in diagonal bands of 8 × 8 blocks; the largest is 5 * 40 + 10 = 210,
            // inside the 256 entries.
            default: p[0] = uint8_t(((x / 8 + y / 8) % 6) * 40 + (panel ? 10 : 0)); break;
            }
        }
    std::vector<uint8_t> file;
    WriteState state{&file};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &state, WriteToVector, nullptr);
    png_set_IHDR(png, info, uint32_t(w), uint32_t(h), 8, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(256);
    if (colorType == 3) {
        for (int i = 0; i < 256; ++i)
            palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
        png_set_PLTE(png, info, palette.data(), 256);
        std::vector<uint8_t> alpha(256, 255);
        // Index 0, which occurs only outside the panel, becomes fully transparent, so the palette
        // pictures exercise tRNS as well.
        alpha[0] = 0;
        png_set_tRNS(png, info, alpha.data(), 256, nullptr);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // Only pointers into pixels, which must stay alive until the image is written; png_write_image
    // goes over the rows once per pass for Adam7.
    for (int y = 0; y < h; ++y)
        rows.push_back(&pixels[size_t(y) * size_t(w) * size_t(channels)]);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Four bytes per pixel whatever the file's colour type, so that all readers are measured by
    // the same output size.
    return {file, int64_t(w) * h * 4};
}

// Built on the first call and shared by all benchmarks. The order matters: PeakOverDecoded picks
// its picture by index.
const std::vector<Sample>& Corpus()
{
    static const std::vector<Sample> corpus = [] {
        std::vector<Sample> c;
        c.push_back(Make(16, 16, 6, false, 1));
        c.push_back(Make(32, 32, 6, true, 2));
        c.push_back(Make(48, 48, 3, false, 3));
        c.push_back(Make(128, 128, 4, false, 4));
        c.push_back(Make(256, 256, 6, true, 5));
        c.push_back(Make(300, 200, 3, false, 6));
        c.push_back(Make(640, 480, 2, false, 7));
        c.push_back(Make(800, 600, 6, false, 8));
        c.push_back(Make(1024, 768, 6, false, 9));
        c.push_back(Make(1024, 768, 3, true, 10));
        return c;
    }();
    return corpus;
}

// The ten pictures hold 2,505,568 pixels, so one pass over the corpus counts as 10,022,272 bytes.
int64_t CorpusBytes()
{
    int64_t total = 0;
    for (const Sample& s : Corpus())
        total += s.decodedBytes;
    return total;
}

// Each decode gets a new target, so allocating the picture is part of the time. Without zlib the
// decoder receives a null pointer and uses its own inflate.
void OwnDecoder(benchmark::State& state, bool withZlib)
{
    LinkedZlib zlib;
    for (auto _ : state)
        for (const Sample& s : Corpus()) {
            BufferTarget target;
            PngDecoder::Decode(s.file.data(), s.file.size(), target, withZlib ? &zlib : nullptr);
            benchmark::DoNotOptimize(target.pixels.data());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * CorpusBytes());
}

// Peak heap of one decode of the largest picture (the file excluded), over its decoded size.
double PeakOverDecoded(bool withZlib)
{
    const Sample& s = Corpus()[8]; // 1024 × 768 RGBA
    LinkedZlib zlib;
    const int64_t before = g_current.load();
    // Restarts the peak at the current level, which already includes the corpus and the zlib
    // object; only what the decode adds shows up. For this picture a ratio of 1 stands for
    // 3,145,728 bytes.
    g_peak = before;
    {
        BufferTarget target;
        PngDecoder::Decode(s.file.data(), s.file.size(), target, withZlib ? &zlib : nullptr);
    }
    return double(g_peak.load() - before) / double(s.decodedBytes);
}

void BM_OwnDecoderZlib(benchmark::State& state)
{
    OwnDecoder(state, true);
    // Measured after the timed loop has ended, so the extra decode does not affect the throughput.
    state.counters["peak_over_decoded"] = PeakOverDecoded(true);
}
void BM_OwnDecoderOwnInflate(benchmark::State& state)
{
    OwnDecoder(state, false);
    state.counters["peak_over_decoded"] = PeakOverDecoded(false);
}

struct ReadState {
    const uint8_t* data;
    size_t size, pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<ReadState*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap. png_error does not return; it jumps
    // to the setjmp in DecodeWithLibpng.
    if (length > r->size - r->pos)
        png_error(png, "short");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

// libpng to 8-bit RGBA, the work the own decoder does apart from premultiplying.
void DecodeWithLibpng(const Sample& s, std::vector<uint8_t>& image)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadState r{s.file.data(), s.file.size(), 0};
    std::vector<png_bytep> rows;
    // Errors raised by the libpng calls below come back here with a nonzero value; the structs are
    // freed and the image stays as far as it got.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, &r, ReadFromMemory);
    png_read_info(png, info);
    // Expands palettes, small grey depths and tRNS, cuts 16-bit samples to 8, turns grey into RGB
    // and adds an opaque fourth byte where there is no alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Has to follow the transformations: only then does png_get_rowbytes report the converted row,
    // 4096 bytes for 1024 pixels, rather than the row as stored.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const uint32_t h = png_get_image_height(png, info);
    image.assign(rowBytes * h, 0); // a new picture each time, as a decoder hands out
    rows.resize(h);
    for (uint32_t y = 0; y < h; ++y)
        rows[y] = image.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
}

void BM_Libpng(benchmark::State& state)
{
    for (auto _ : state)
        for (const Sample& s : Corpus()) {
            std::vector<uint8_t> image;
            DecodeWithLibpng(s, image);
            benchmark::DoNotOptimize(image.data());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * CorpusBytes());
}

#if defined(VELTRANA_BENCH_SPNG)
// libspng to 8-bit RGBA with the colour key and palette transparency applied, checksums tested
// as by the other readers.
void DecodeWithLibspng(const Sample& s, std::vector<uint8_t>& image)
{
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx)
        return;
    size_t size = 0;
    // The buffer must be set before the size can be asked; if either step fails, image stays
    // empty.
    if (spng_set_png_buffer(ctx, s.file.data(), s.file.size()) == 0
        && spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        image.assign(size, 0); // a new picture each time, as a decoder hands out
        spng_decode_image(ctx, image.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    spng_ctx_free(ctx);
}

void BM_Libspng(benchmark::State& state)
{
    for (auto _ : state)
        for (const Sample& s : Corpus()) {
            std::vector<uint8_t> image;
            DecodeWithLibspng(s, image);
            benchmark::DoNotOptimize(image.data());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * CorpusBytes());
}
BENCHMARK(BM_Libspng)->Unit(benchmark::kMillisecond);
#endif

void BM_QImage(benchmark::State& state)
{
    for (auto _ : state)
        for (const Sample& s : Corpus()) {
            // The conversion to premultiplied ARGB belongs to the timed work, since the own
            // decoder delivers premultiplied pixels too.
            QImage img = QImage::fromData(s.file.data(), int(s.file.size()), "PNG")
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            benchmark::DoNotOptimize(img.constBits());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * CorpusBytes());
}

} // namespace

// One iteration decodes the whole corpus, so the reported milliseconds are for all ten pictures
// together.
BENCHMARK(BM_OwnDecoderZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnDecoderOwnInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QImage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Corpus(); // built once, outside the timings
    return benchsupport::RunTakingTurns(argc, argv);
}
