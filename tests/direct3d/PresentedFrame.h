#pragma once

#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "direct3d/Direct3DRenderer.h"
#include "tests/direct3d/StandInSupport.h"

namespace d3dtest {

// The client area of the window as the screen shows it after the frame was presented.
inline QImage PresentedImage(Direct3DRenderer& renderer) {
    DirectDrawSurface* screen = renderer.GetFrontBuffer();
    const std::vector<uint16_t> pixels = Pixels16(screen->mSurface);
    const auto screenWidth = static_cast<int>(screen->GetDescription().mDesc.dwWidth);
    const qvplatform::Point origin = renderer.ClientOrigin();
    QImage image(renderer.ClientWidth(), renderer.ClientHeight(), QImage::Format_RGB16);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint16_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = pixels[static_cast<std::size_t>((origin.y + y) * screenWidth + origin.x + x)];
    }
    return image;
}

// Pixels whose colours differ by more than one 5-6-5 step in any channel.
inline int CountDifferences(const QImage& a, const QImage& b) {
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    int differences = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 4 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++differences;
        }
    }
    return differences;
}

// Whether two colours of 16-bit images lie more than the given number of 5-6-5 levels apart in
// any channel. The levels are compared, not the 8-bit values, since one level widens to 8 or 9
// (green 4 or 5).
inline bool DiffersByMoreThan(QRgb p, QRgb q, int levels) {
    return std::abs((qRed(p) >> 3) - (qRed(q) >> 3)) > levels ||
           std::abs((qGreen(p) >> 2) - (qGreen(q) >> 2)) > levels ||
           std::abs((qBlue(p) >> 3) - (qBlue(q) >> 3)) > levels;
}

inline int CountLevelDifferences(const QImage& a, const QImage& b, int levels) {
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    int differences = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x)
            differences += DiffersByMoreThan(first.pixel(x, y), second.pixel(x, y), levels) ? 1 : 0;
    }
    return differences;
}

// Saves the frame in the working folder under name (and over the golden image when
// QVEDITOR_UPDATE_GOLDEN is set), then compares it with the golden image: the same size, and at
// most `tolerance` pixels apart by more than one 5-6-5 step. Fatal failures stop the caller only
// through ASSERT_NO_FATAL_FAILURE.
inline void ExpectMatchesGolden(const QImage& frame, const char* name, const std::filesystem::path& golden,
                                int tolerance) {
    ASSERT_TRUE(frame.save(name));
    if (std::getenv("QVEDITOR_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(frame.save(QString::fromStdString(golden.string())));
    }
    const QImage expected(QString::fromStdString(golden.string()));
    ASSERT_FALSE(expected.isNull()) << golden;
    ASSERT_EQ(expected.size(), frame.size());
    EXPECT_LE(CountDifferences(frame, expected), tolerance);
}

inline int CountNonBlack(const QImage& image) {
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lit += image.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
    }
    return lit;
}

} // namespace d3dtest
