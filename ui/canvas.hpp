#pragma once
// The sheet canvas Picture1: a persistent picture of the 6015 x 4005-twip drawing area with the
// minute grid and the point markers. Coordinates are twips (15 to a pixel), y growing downwards.
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPointF>
#include <QString>
#include <vector>

namespace ridgemap::ui {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kDrawWidthTwips = 6015;
inline constexpr int kDrawHeightTwips = 4005;

// Colours of the 16-colour palette the canvas draws with.
inline constexpr int kColourGrid = 8;        // grey
inline constexpr int kColourRegistered = 9;  // light blue: a point just registered
inline constexpr int kColourRead = 12;       // light red: a point read from the data file
[[nodiscard]] QColor paletteColour(int number);

[[nodiscard]] int twipsToPixels(double twips);

class SheetCanvas : public QFrame {
    Q_OBJECT
  public:
    explicit SheetCanvas(QWidget* parent = nullptr);

    void clear();
    // The grid of whole minutes; the west edge text decides where the first vertical line falls.
    void drawGrid(const QString& westText);
    void drawMarker(double xTwips, double yTwips, int colour);
    // A marker at each place with one repaint for them all, as show map draws thousands.
    void drawMarkers(const std::vector<QPointF>& placesTwips, int colour);

    [[nodiscard]] const QImage& picture() const { return picture_; }
    // Writes the picture as a 24-bit Windows bitmap through a temporary file renamed over the
    // target; false (and the old file untouched) on any failure.
    [[nodiscard]] bool saveBitmap(const QString& path) const;

  signals:
    // button: 1 left, 2 right, 4 middle; x and y in twips of the drawing area.
    void mouseDown(int button, Qt::KeyboardModifiers shift, double xTwips, double yTwips);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void line(double x1, double y1, double x2, double y2, int colour);
    QImage picture_;
};

}  // namespace ridgemap::ui
