/*
 * Implements a small GDI-style API on top of Qt: in-memory device contexts, fonts and bitmaps,
 * text painted into a bitmap's own bytes, and pixels read back as 24- or 32-bit DIB rows.
 * CreateCompatibleDC picks a pixel layout from a surface format, and the Create functions make
 * objects. SelectObject puts an object in its context's font or bitmap slot and counts how many
 * contexts hold it. DrawTextA paints with whatever font, bitmap and colours are selected, and
 * GetDIBits converts any stored layout to blue-green-red bytes. DeleteObject refuses an object
 * that is still selected, and a shared counter tracks every context and object still alive.
 */
#include "platform/present/Gdi.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Counts every live GdiObject and GdiContext; a context adds three (itself and its two stock
// members). It is atomic, so increments and decrements from several threads are not lost.
std::atomic<int32_t> gLiveObjects{0};

// The face every font is drawn with.
constexpr const char* kSansFace = "DejaVu Sans";
// Reported for LOGPIXELSX and LOGPIXELSY. A caller scaling points to pixels with MulDiv(12, 96,
// 72) gets 16.
constexpr int32_t kDotsPerInch = 96;

// Bgr24 and Bgrx32 hold blue in the first byte of a pixel. The 16-bit kinds are little-endian
// words with red in the top bits.
enum class PixelKind { Rgb565, Rgb555, Bgr24, Bgrx32 };

// Used both for row pitch and for a pixel's byte offset. The return after the switch covers a
// value outside the enum.
int32_t BytesPerPixel(PixelKind kind) {
    switch (kind) {
    case PixelKind::Rgb565:
    case PixelKind::Rgb555:
        return 2;
    case PixelKind::Bgr24:
        return 3;
    case PixelKind::Bgrx32:
        return 4;
    }
    return 4;
}

// Each format lets a QImage read the same bytes in place: Format_RGB32 is a 32-bit word whose
// little-endian bytes run blue, green, red, unused.
QImage::Format ImageFormat(PixelKind kind) {
    switch (kind) {
    case PixelKind::Rgb565:
        return QImage::Format_RGB16;
    case PixelKind::Rgb555:
        return QImage::Format_RGB555;
    case PixelKind::Bgr24:
        return QImage::Format_BGR888;
    case PixelKind::Bgrx32:
        return QImage::Format_RGB32;
    }
    return QImage::Format_RGB32;
}

// Only RGB formats are taken. A 16-bit format must carry exactly the 565 or 555 masks, or it is
// refused and CreateCompatibleDC returns null. 24 and 32 bits are accepted whatever their masks
// say. On false, kind is left unchanged.
bool KindOfFormat(const DDPIXELFORMAT& format, PixelKind& kind) {
    if ((format.dwFlags & DDPF_RGB) == 0)
        return false;
    if (format.dwRGBBitCount == 16 && format.dwRBitMask == 0xF800 && format.dwGBitMask == 0x07E0 &&
        format.dwBBitMask == 0x001F) {
        kind = PixelKind::Rgb565;
        return true;
    }
    if (format.dwRGBBitCount == 16 && format.dwRBitMask == 0x7C00 && format.dwGBitMask == 0x03E0 &&
        format.dwBBitMask == 0x001F) {
        kind = PixelKind::Rgb555;
        return true;
    }
    if (format.dwRGBBitCount == 24) {
        kind = PixelKind::Bgr24;
        return true;
    }
    if (format.dwRGBBitCount == 32) {
        kind = PixelKind::Bgrx32;
        return true;
    }
    return false;
}

// The toolkit draws text only with an application object; a program without one (the tests, the
// headless start-up) gets one on the offscreen platform.
void EnsureGuiApplication() {
    // An existing application object is used as it is; only the first call without one creates
    // one.
    if (QCoreApplication::instance() != nullptr)
        return;
    // These are static because QGuiApplication keeps referring to argc and argv for its whole
    // life. The application is never deleted.
    static int argc = 3;
    static char name[] = "qveditor";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

// Windows-1252 bytes 0x80-0x9F where they differ from Latin-1; 0 marks an unassigned byte.
const char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes 0x80-0x9F go through the table, and a zero entry drops the byte, so the string can be
// shorter than count: "A", 0x81, "B" gives "AB". Every other byte becomes the code point of the
// same value.
QString FromWindows1252(const char* text, int32_t count) {
    QString result;
    result.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80 && byte < 0xA0) {
            if (kCp1252High[byte - 0x80] != 0)
                result.append(QChar(kCp1252High[byte - 0x80]));
        } else {
            result.append(QChar(static_cast<char16_t>(byte)));
        }
    }
    return result;
}

} // namespace

// One type serves both fonts and bitmaps, and mKind tells SelectObject which context slot it goes
// in. Copying is deleted because the counter and the handles given out both depend on one object
// per allocation.
class GdiObject {
public:
    enum class Kind { Font, Bitmap };

    explicit GdiObject(Kind kind) : mKind(kind) { ++gLiveObjects; }
    ~GdiObject() { --gLiveObjects; }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Kind mKind;
    // The number of contexts that have this object selected; DeleteObject refuses it while this is
    // above zero.
    int32_t mSelections = 0;

    // Font.
    QFont mFont;

    // Bitmap: rows of mPitch bytes, the first row the top one unless mBottomUp.
    PixelKind mPixels = PixelKind::Bgrx32;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mPitch = 0;
    bool mBottomUp = false;
    // Owns the pixels. CreateDIBSection hands out mBits.data(), and nothing after MakeBitmap
    // resizes the vector, so that pointer holds until the object is deleted.
    std::vector<uint8_t> mBits;

    // Maps a top-based y to the stored row: with mHeight 10 and bottom-up rows, y 0 is row 9. The
    // caller keeps 0 <= y < mHeight; there is no bounds check.
    uint8_t* Row(int32_t y) {
        const int32_t row = mBottomUp ? mHeight - 1 - y : y;
        return mBits.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(mPitch);
    }
};

class GdiContext {
public:
    GdiContext() { ++gLiveObjects; }
    ~GdiContext() { --gLiveObjects; }
    GdiContext(const GdiContext&) = delete;
    GdiContext& operator=(const GdiContext&) = delete;

    // The layout CreateCompatibleBitmap uses while only the stock bitmap is selected.
    PixelKind mTemplate = PixelKind::Bgrx32;
    COLORREF mBackground = RGB(255, 255, 255);
    COLORREF mText = RGB(0, 0, 0);
    // The context's own stock objects, given back by the first SelectObject of their kind.
    GdiObject mStockFont{GdiObject::Kind::Font};
    // The stock bitmap has no bits; DrawTextA checks for it and draws nothing into it.
    GdiObject mStockBitmap{GdiObject::Kind::Bitmap};
    GdiObject* mFont = &mStockFont;
    GdiObject* mBitmap = &mStockBitmap;
};

namespace {

QFont FontOf(const GdiContext& dc) {
    return dc.mFont->mFont;
}

// Returns null for a side that is not positive or is above kGdiMaxBitmapSide, and for a failed
// allocation instead of throwing. Pitch example: width 3 of Bgr24 is 9 bytes, and (9 + 3) & ~3
// gives 12. The bits start zeroed.
std::unique_ptr<GdiObject> MakeBitmap(PixelKind kind, int32_t width, int32_t height, bool bottomUp) {
    if (width <= 0 || height <= 0 || width > kGdiMaxBitmapSide || height > kGdiMaxBitmapSide)
        return nullptr;
    auto bitmap = std::make_unique<GdiObject>(GdiObject::Kind::Bitmap);
    bitmap->mPixels = kind;
    bitmap->mWidth = width;
    bitmap->mHeight = height;
    // Rows of every bitmap are padded to 4 bytes, as DIB rows are.
    bitmap->mPitch = (width * BytesPerPixel(kind) + 3) & ~3;
    bitmap->mBottomUp = bottomUp;
    try {
        bitmap->mBits.assign(static_cast<std::size_t>(bitmap->mPitch) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return bitmap;
}

QColor ColourOf(COLORREF c) {
    return QColor(static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)),
                  static_cast<int>(GetBValue(c)));
}

struct PixelColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// Reads one pixel of the bitmap as 8-bit red, green and blue, widening 5 and 6 bits by shifting.
PixelColour ReadPixel(GdiObject& bitmap, int32_t x, int32_t y) {
    // Widening by shifting leaves the low bits zero, so 565 white reads as (248, 252, 248).
    const uint8_t* p = bitmap.Row(y) + static_cast<std::size_t>(x) * BytesPerPixel(bitmap.mPixels);
    PixelColour colour;
    switch (bitmap.mPixels) {
    case PixelKind::Rgb565: {
        const uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        colour.red = static_cast<uint8_t>(((v >> 11) & 0x1F) << 3);
        colour.green = static_cast<uint8_t>(((v >> 5) & 0x3F) << 2);
        colour.blue = static_cast<uint8_t>((v & 0x1F) << 3);
        break;
    }
    case PixelKind::Rgb555: {
        const uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        colour.red = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
        colour.green = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
        colour.blue = static_cast<uint8_t>((v & 0x1F) << 3);
        break;
    }
    case PixelKind::Bgr24:
    case PixelKind::Bgrx32:
        colour.red = p[2];
        colour.green = p[1];
        colour.blue = p[0];
        break;
    }
    return colour;
}

// Accepts only uncompressed single-plane 24- or 32-bit headers of at least 40 bytes. A positive
// height means bottom-up rows and a negative one top-down; zero is refused.
bool ValidDibHeader(const BITMAPINFOHEADER& header) {
    return header.biSize >= 40 && header.biPlanes == 1 && header.biCompression == BI_RGB &&
           (header.biBitCount == 24 || header.biBitCount == 32) && header.biWidth > 0 &&
           header.biWidth <= kGdiMaxBitmapSide && header.biHeight != 0 &&
           header.biHeight >= -kGdiMaxBitmapSide && header.biHeight <= kGdiMaxBitmapSide;
}

} // namespace

// A null surface gives the 32-bit layout; a surface in an unsupported format gives null. The
// application object must exist before the stock QFont is built below.
HGDIDC CreateCompatibleDC(HDC surface) {
    PixelKind kind = PixelKind::Bgrx32;
    if (surface != nullptr && !KindOfFormat(surface->format, kind))
        return nullptr;
    EnsureGuiApplication();
    auto* dc = new (std::nothrow) GdiContext;
    if (dc == nullptr)
        return nullptr;
    dc->mTemplate = kind;
    dc->mStockFont.mFont = QFont(QString::fromLatin1(kSansFace));
    // Starting each stock object at one selection means DeleteObject refuses it when SelectObject
    // hands it back; it is freed with its context.
    dc->mStockFont.mSelections = 1;
    dc->mStockBitmap.mSelections = 1;
    return dc;
}

bool DeleteDC(HGDIDC dc) {
    if (dc == nullptr)
        return false;
    // What is still selected is only unselected; its owner deletes it.
    if (dc->mFont != &dc->mStockFont)
        --dc->mFont->mSelections;
    if (dc->mBitmap != &dc->mStockBitmap)
        --dc->mBitmap->mSelections;
    delete dc;
    return true;
}

int32_t GetDeviceCaps(HGDIDC dc, int32_t index) {
    if (dc == nullptr)
        return 0;
    return index == LOGPIXELSX || index == LOGPIXELSY ? kDotsPerInch : 0;
}

// The product is taken in 64 bits so a * b cannot overflow, and the result rounds half away from
// zero. MulDiv(-5, 1, 2): magnitude 5, (5 + 1) / 2 = 3, so -3. A zero divisor or a result outside
// int32 gives -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0)
        return -1;
    const int64_t product = int64_t{a} * b;
    const int64_t divisor = c;
    const bool negative = (product < 0) != (divisor < 0);
    const int64_t magnitude = std::llabs(product);
    const int64_t d = std::llabs(divisor);
    const int64_t rounded = (magnitude + d / 2) / d;
    const int64_t result = negative ? -rounded : rounded;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int32_t>(result);
}

COLORREF SetBkColor(HGDIDC dc, COLORREF colour) {
    if (dc == nullptr)
        return CLR_INVALID;
    const COLORREF previous = dc->mBackground;
    // Only the low 24 bits (the three channels) are kept; SetTextColor does the same.
    dc->mBackground = colour & 0xFFFFFF;
    return previous;
}

COLORREF SetTextColor(HGDIDC dc, COLORREF colour) {
    if (dc == nullptr)
        return CLR_INVALID;
    const COLORREF previous = dc->mText;
    dc->mText = colour & 0xFFFFFF;
    return previous;
}

// Only height, weight, italic, underline and strike-out are read, and every font uses the one sans
// face. A height of -16 gives pixel size 16, and 0 gives 12. INT32_MIN becomes INT32_MAX because
// abs would overflow, and the clamp then brings it to 1024. Weight 600 and above is bold.
HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (font == nullptr)
        return nullptr;
    EnsureGuiApplication();
    auto* object = new (std::nothrow) GdiObject(GdiObject::Kind::Font);
    if (object == nullptr)
        return nullptr;
    QFont qfont{QString::fromLatin1(kSansFace)};
    // A negative height is the character height (the em) in pixels, a positive one the cell
    // height; the toolkit's pixel size is the em, so a cell height is taken as it is.
    const int32_t height = font->lfHeight == INT32_MIN ? INT32_MAX : std::abs(font->lfHeight);
    qfont.setPixelSize(std::clamp(height == 0 ? 12 : height, 1, 1024));
    qfont.setWeight(font->lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    qfont.setItalic(font->lfItalic != 0);
    qfont.setUnderline(font->lfUnderline != 0);
    qfont.setStrikeOut(font->lfStrikeOut != 0);
    qfont.setKerning(false);
    qfont.setHintingPreference(QFont::PreferFullHinting);
    // With antialiasing and font merging off, each glyph is painted only in the text colour over
    // the filled background.
    qfont.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::NoSubpixelAntialias |
                                                             QFont::NoFontMerging));
    object->mFont = qfont;
    return object;
}

// The context and the trailing section arguments are not used. *bits is cleared first, so a
// refused call leaves it null. A positive biHeight makes the bitmap bottom-up.
HBITMAP CreateDIBSection(HGDIDC, const BITMAPINFO* info, uint32_t usage, void** bits, void*, uint32_t) {
    if (bits != nullptr)
        *bits = nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || !ValidDibHeader(info->bmiHeader))
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const PixelKind kind = header.biBitCount == 24 ? PixelKind::Bgr24 : PixelKind::Bgrx32;
    std::unique_ptr<GdiObject> bitmap = MakeBitmap(
        kind, header.biWidth, header.biHeight < 0 ? -header.biHeight : header.biHeight, header.biHeight > 0);
    if (!bitmap)
        return nullptr;
    if (bits != nullptr)
        *bits = bitmap->mBits.data();
    return bitmap.release();
}

HBITMAP CreateCompatibleBitmap(HGDIDC dc, int32_t width, int32_t height) {
    if (dc == nullptr)
        return nullptr;
    // Follows the selected bitmap's layout, falling back to the context's template; the result is
    // always top-down.
    const PixelKind kind = dc->mBitmap != &dc->mStockBitmap ? dc->mBitmap->mPixels : dc->mTemplate;
    return MakeBitmap(kind, width, height, false).release();
}

// The slot is chosen by the object's kind. Selecting what is already there changes no count. The
// previous object, possibly a stock one, is returned so the caller can select it back.
HGDIOBJ SelectObject(HGDIDC dc, HGDIOBJ object) {
    if (dc == nullptr || object == nullptr)
        return nullptr;
    GdiObject** slot = object->mKind == GdiObject::Kind::Font ? &dc->mFont : &dc->mBitmap;
    GdiObject* previous = *slot;
    if (previous == object)
        return previous;
    ++object->mSelections;
    *slot = object;
    if (previous != &dc->mStockFont && previous != &dc->mStockBitmap) {
        // The caller gets it back and may delete it once it is no longer selected.
        --previous->mSelections;
    }
    return previous;
}

// The caller must first select the object out of every context, or delete those contexts.
bool DeleteObject(HGDIOBJ object) {
    if (object == nullptr)
        return false;
    if (object->mSelections > 0)
        return false;
    delete object;
    return true;
}

// The string is measured as one line; of the format flags, only DT_CALCRECT and DT_NOCLIP are
// read. DT_CALCRECT sets right and bottom and draws nothing. The return is the line height, even
// when only the stock bitmap is selected.
int32_t DrawTextA(HGDIDC dc, const char* text, int32_t count, RECT* rect, uint32_t format) {
    if (dc == nullptr || text == nullptr || rect == nullptr)
        return 0;
    if (count < 0)
        count = static_cast<int32_t>(std::strlen(text));
    const QString string = FromWindows1252(text, count);
    const QFont font = FontOf(*dc);
    const QFontMetrics metrics(font);
    const int32_t width = metrics.horizontalAdvance(string);
    const int32_t height = metrics.height();
    if ((format & DT_CALCRECT) != 0) {
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    if (dc->mBitmap == &dc->mStockBitmap)
        return height;
    GdiObject& bitmap = *dc->mBitmap;
    // The painter draws top-down rows; a bottom-up bitmap is drawn into a copy and copied back.
    QImage image(bitmap.mBits.data(), bitmap.mWidth, bitmap.mHeight, bitmap.mPitch,
                 ImageFormat(bitmap.mPixels));
    if (bitmap.mBottomUp)
        image = image.mirrored(false, true);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        if ((format & DT_NOCLIP) == 0)
            painter.setClipRect(
                QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
        // Only the text cell at the rectangle's top-left is filled with the background, not the
        // whole rectangle.
        const QRect cell(rect->left, rect->top, width, height);
        painter.fillRect(cell, ColourOf(dc->mBackground));
        painter.setFont(font);
        painter.setPen(ColourOf(dc->mText));
        painter.drawText(QPoint(rect->left, rect->top + metrics.ascent()), string);
    }
    if (bitmap.mBottomUp) {
        const QImage flipped = image.mirrored(false, true);
        // After the second mirror, row y of the image is stored row y again. Only width times
        // pixel size bytes are copied, so the row padding is untouched.
        for (int32_t y = 0; y < bitmap.mHeight; ++y)
            std::memcpy(bitmap.mBits.data() + static_cast<std::size_t>(y) * bitmap.mPitch,
                        flipped.constScanLine(y),
                        static_cast<std::size_t>(bitmap.mWidth) * BytesPerPixel(bitmap.mPixels));
    }
    return height;
}

// With bits null, only the header is filled in: another bit count is turned into 24, and a 24-bit
// image 3 wide gets 12 bytes per row. Otherwise the header must pass ValidDibHeader and match the
// bitmap's width and height. Each pixel is converted from the stored layout.
int32_t GetDIBits(HGDIDC dc, HBITMAP bitmap, uint32_t start, uint32_t lines, void* bits, BITMAPINFO* info,
                  uint32_t usage) {
    if (dc == nullptr || bitmap == nullptr || bitmap->mKind != GdiObject::Kind::Bitmap || info == nullptr ||
        usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (bits == nullptr) {
        header.biWidth = bitmap->mWidth;
        header.biHeight = bitmap->mHeight;
        header.biPlanes = 1;
        if (header.biBitCount != 24 && header.biBitCount != 32)
            header.biBitCount = 24;
        header.biCompression = BI_RGB;
        header.biSizeImage =
            static_cast<uint32_t>(((bitmap->mWidth * header.biBitCount / 8 + 3) & ~3) * bitmap->mHeight);
        return 1;
    }
    if (!ValidDibHeader(header) || header.biWidth != bitmap->mWidth)
        return 0;
    const bool topDown = header.biHeight < 0;
    const int32_t rows = topDown ? -header.biHeight : header.biHeight;
    if (rows != bitmap->mHeight || start >= static_cast<uint32_t>(rows))
        return 0;
    const uint32_t count = std::min<uint32_t>(lines, static_cast<uint32_t>(rows) - start);
    const int32_t bytes = header.biBitCount / 8;
    const int32_t pitch = (bitmap->mWidth * bytes + 3) & ~3;
    auto* out = static_cast<uint8_t*>(bits);
    // Scan line i of the DIB is row i from its top when top-down, from its bottom otherwise;
    // lines are numbered from the bottom either way, as the caller's buffer holds them in order.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t line = start + i;
        const int32_t y = topDown ? static_cast<int32_t>(line) : rows - 1 - static_cast<int32_t>(line);
        uint8_t* row = out + static_cast<std::size_t>(i) * static_cast<std::size_t>(pitch);
        // Zeroing first clears the row padding and, for 32-bit output, the fourth byte of each
        // pixel.
        std::memset(row, 0, static_cast<std::size_t>(pitch));
        for (int32_t x = 0; x < bitmap->mWidth; ++x) {
            const PixelColour colour = ReadPixel(*bitmap, x, y);
            uint8_t* p = row + static_cast<std::size_t>(x) * bytes;
            p[0] = colour.blue;
            p[1] = colour.green;
            p[2] = colour.red;
        }
    }
    return static_cast<int32_t>(count);
}

// Returns 0 once every context and object has been deleted; each live context adds 3.
int32_t qvgdi::LiveObjectCount() {
    return gLiveObjects.load();
}
