#pragma once
// Images for the scan tests, made in the test and written to real files.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRect>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <random>

namespace ridgemap::test {

// Every pixel different from its neighbours, so a shifted or scaled read shows.
inline QImage testPattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y,
                           qRgb((x * 7 + y * 3) % 256, (x * 5 + y * 11) % 256, (x * y + 40) % 256));
        }
    }
    return image;
}

// Noise compresses badly, so decoding takes a while, as with a real scan.
inline QImage noisePattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = 0xff000000u | (random() & 0xffffffu);
    }
    return image;
}

inline QByteArray encodeImage(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) return {};
    return bytes;
}

inline bool writeImage(const QImage& image, const QString& path, const char* format) {
    QImageWriter writer(path, format);
    return writer.write(image);
}

// The mean of a square block of 2^k pixels a side as the pyramid makes it: means of two by
// two blocks, rounded, of means of the blocks inside.
inline QRgb blockMean(const QImage& image, QRect block) {
    if (block.width() == 1) return image.pixel(block.topLeft());
    const int h = block.width() / 2;
    const QRgb p[4] = {blockMean(image, QRect(block.x(), block.y(), h, h)),
                       blockMean(image, QRect(block.x() + h, block.y(), h, h)),
                       blockMean(image, QRect(block.x(), block.y() + h, h, h)),
                       blockMean(image, QRect(block.x() + h, block.y() + h, h, h))};
    const auto mean = [&](int (*channel)(QRgb)) {
        return (channel(p[0]) + channel(p[1]) + channel(p[2]) + channel(p[3]) + 2) / 4;
    };
    return qRgb(mean(qRed), mean(qGreen), mean(qBlue));
}

// The opening of a PNG file of this size, 8-bit RGB: the signature, the header chunk and the
// start of the pixel data, which is where a reader learns the size.
inline QByteArray pngHeader(std::uint32_t width, std::uint32_t height) {
    QByteArray chunk("IHDR");
    chunk.resize(17);
    qToBigEndian(width, chunk.data() + 4);
    qToBigEndian(height, chunk.data() + 8);
    chunk[12] = 8;  // bits per channel
    chunk[13] = 2;  // RGB
    chunk[14] = chunk[15] = chunk[16] = 0;
    std::uint32_t crc = 0xffffffffu;
    for (const char c : chunk) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    char length[4];
    qToBigEndian<std::uint32_t>(13, length);
    out.append(length, 4).append(chunk);
    char sum[4];
    qToBigEndian<std::uint32_t>(~crc, sum);
    out.append(sum, 4);
    return out.append(QByteArray("\0\0\0\x10IDAT", 8)).append(QByteArray(16, '\0'));
}

}  // namespace ridgemap::test
