// Markers are stamped into the canvas picture, not painted one by one: they must still be the
// rings the painter draws, clipped the same way where they cross the edge of the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "ui/canvas.hpp"

namespace ridgemap::test {
namespace {

QImage paintedRings(const std::vector<session::Point>& places, int colour) {
    QImage image(ui::kDrawWidthTwips / ui::kTwipsPerPixel,
                 ui::kDrawHeightTwips / ui::kTwipsPerPixel, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(ui::paletteColour(colour), 1));
    p.setBrush(Qt::NoBrush);
    for (const session::Point& at : places) {
        p.drawEllipse(QPoint(ui::twipsToPixels(at.x), ui::twipsToPixels(at.y)), 2, 2);
    }
    return image;
}

// Corners and edges, places just outside where a ring is partly or wholly off the picture,
// and places between whole pixels.
const std::vector<session::Point> kPlaces = {
    {0, 0},       {6015, 0},    {0, 4005},  {6015, 4005}, {-30, 2000},
    {-45, 2000},  {6030, 2000}, {6060, 10}, {3000, -15},  {3000, 4020},
    {3000, 2000}, {3007, 2008}, {15, 15},   {7.4, 3990},  {5992.6, 22.6},
};

TEST(SheetCanvas, AMarkerIsThePaintersRingClippedAtTheEdges) {
    for (const session::Point& at : kPlaces) {
        SCOPED_TRACE(testing::Message() << "at " << at.x << ", " << at.y << " twips");
        ui::SheetCanvas canvas;
        canvas.drawMarker(at.x, at.y, session::kColourRead);
        EXPECT_TRUE(canvas.picture() == paintedRings({at}, session::kColourRead));
    }
}

TEST(SheetCanvas, ManyMarkersAtOnceAreTheSameRings) {
    ui::SheetCanvas canvas;
    canvas.drawMarkers(kPlaces, session::kColourRegistered);
    EXPECT_TRUE(canvas.picture() == paintedRings(kPlaces, session::kColourRegistered));
}

}  // namespace
}  // namespace ridgemap::test
