#pragma once
// The sheet canvas Picture1: a persistent picture of the 6015 x 4005-twip drawing area with the
// minute grid and the point markers. Coordinates are twips (15 to a pixel), y growing downwards.
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPointF>
#include <QString>
#include <vector>

#include "session/session.hpp"

namespace ridgemap::ui {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kDrawWidthTwips = 6015;
inline constexpr int kDrawHeightTwips = 4005;

// The rings round the points the list window has selected: light magenta, which no other mark
// uses.
inline constexpr int kColourSelected = 13;

// A colour of the 16-colour palette by its number (session::kColourGrid and the others).
[[nodiscard]] QColor paletteColour(int number);

[[nodiscard]] int twipsToPixels(double twips);

class SheetCanvas : public QFrame {
    Q_OBJECT
  public:
    explicit SheetCanvas(QWidget* parent = nullptr);

    void clear();
    // Clears, then draws the grid of whole minutes: horizontal lines every 800 twips, vertical
    // ones every 800 twips from the first.
    void drawGrid(int firstVerticalTwips);
    void drawMarker(double xTwips, double yTwips, int colour);
    // A marker at each place with one repaint for them all, as show map draws thousands.
    void drawMarkers(const std::vector<session::Point>& placesTwips, int colour);

    // Rings round these places, over the picture but not in it: they go with the list's
    // selection, until it changes, and a saved image never holds them.
    void setSelectionMarks(const std::vector<session::Point>& placesTwips);
    [[nodiscard]] const std::vector<session::Point>& selectionMarks() const { return marks_; }

    [[nodiscard]] const QImage& picture() const { return picture_; }
    // Writes the picture as a 24-bit Windows bitmap through a temporary file renamed over the
    // target; false (and the old file untouched) on any failure.
    [[nodiscard]] bool saveBitmap(const QString& path) const;

  signals:
    // x and y in twips of the drawing area.
    void mouseDown(session::MouseButton button, Qt::KeyboardModifiers shift, double xTwips,
                   double yTwips);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void line(double x1, double y1, double x2, double y2, int colour);
    QImage picture_;
    std::vector<session::Point> marks_;
};

}  // namespace ridgemap::ui
