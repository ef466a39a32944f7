// A window with Japanese text, cross-built: it says which platform and style it got, which image
// formats load, and whether Japanese glyphs really reach the screen.
//
//   hello [--tiff FILE] [--grab PNG] [--show MS --ready FILE]
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

QImage ink(const QString& text, const QFont& font) {
    QImage img(64, 64, QImage::Format_RGB32);
    // A fresh QImage holds uninitialised pixels, so without this fill both the ink count and the
    // comparison of two images would rest on garbage.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    return img;
}

// Ink counts from a grey of 127 down; 128 and lighter does not, so the faint edges of smoothed
// strokes are left out.
int darkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 128;
    return n;
}

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    // Output to a pipe or a file is buffered in blocks; flushing line by line keeps what was
    // already said if a later step crashes or hangs.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Gives the argument after name, or an empty string when name is absent or comes last, which
    // the callers below take as not asked for.
    const auto value = [&](const char* name) {
        const qsizetype i = args.indexOf(QString::fromLatin1(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("RIDGEMAP 試験"));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* label = new QLabel(QStringLiteral("剣ヶ峰　3776.0 m　日本測地系 ～ 世界測地系"));
    QFont big = label->font();
    big.setPixelSize(28);
    label->setFont(big);
    layout->addWidget(label);
    auto* open = new QPushButton(QStringLiteral("データファイルを開く(&O)"));
    int clicks = 0;
    QObject::connect(open, &QPushButton::clicked, [&] { ++clicks; });
    layout->addWidget(open);
    window.setCentralWidget(central);
    window.resize(640, 200);

    say(QStringLiteral("platform=%1 style=%2")
            .arg(QGuiApplication::platformName(), app.style()->name()));
    QStringList formats;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        formats << QString::fromLatin1(f);
    say(QStringLiteral("formats=%1").arg(formats.join(QLatin1Char(','))));

    // A missing glyph draws nothing or the same box for every character: two different kanji
    // must both leave ink, and different ink.
    say(QStringLiteral("font=%1").arg(QFontInfo(label->font()).family()));
    QFont glyphs = label->font();
    // 48 pixels leaves a margin inside the 64-pixel canvas of ink, so the glyph is not clipped.
    glyphs.setPixelSize(48);
    const QImage ken = ink(QStringLiteral("剣"), glyphs);
    const QImage mine = ink(QStringLiteral("峰"), glyphs);
    // Two identical boxes both have dark pixels but compare equal, so they are reported as
    // missing.
    say(QStringLiteral("glyphs=%1 ink=%2,%3")
            .arg(darkPixels(ken) > 0 && darkPixels(mine) > 0 && ken != mine ? "ok" : "missing")
            .arg(darkPixels(ken))
            .arg(darkPixels(mine)));

    if (const QString tiff = value("--tiff"); !tiff.isEmpty()) {
        QImageReader reader(tiff);
        const QImage img = reader.read();
        // A failed read leaves a null image, which prints as 0x0 with the reader's error in place
        // of the first pixel's colour.
        say(QStringLiteral("tiff=%1x%2 %3")
                .arg(img.width())
                .arg(img.height())
                .arg(img.isNull() ? reader.errorString() : img.pixelColor(0, 0).name()));
    }
    if (const QString png = value("--grab"); !png.isEmpty()) {
        window.show();
        // show() leaves events waiting, and no event loop runs in this branch, so they are handled
        // here before the grab and the click.
        app.processEvents();
        say(QStringLiteral("grab=%1").arg(window.grab().save(png) ? "saved" : "failed"));
        // QtTest's input, as the widget tests drive the window.
        QTest::mouseClick(open, Qt::LeftButton);
        // The click is delivered before mouseClick returns, so a working button gives clicks=1
        // here.
        say(QStringLiteral("clicks=%1").arg(clicks));
        // Returning here means --show has no effect when --grab names a file.
        return 0;
    }
    if (const QString ms = value("--show"); !ms.isEmpty()) {
        window.show();
        const QString ready = value("--ready");
        // The file tells whoever started the program that the window has been up for 1.5 s. With
        // --show 1000 the loop ends first and it is not written. Capturing ready by reference
        // holds because exec() below keeps this scope alive.
        QTimer::singleShot(1500, [&] {
            QFile f(ready);
            if (f.open(QIODevice::WriteOnly)) f.write("shown\n");
        });
        // A text that is no number becomes 0, which ends the loop almost at once.
        QTimer::singleShot(ms.toInt(), &app, &QApplication::quit);
        return app.exec();
    }
    return 0;
}
