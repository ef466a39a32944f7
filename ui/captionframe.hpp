#pragma once
// A frame of the window (Frame1 to Frame6): an etched rectangle with its caption set into the
// top line, as the frames of the window this program comes from are drawn. Only the caption has
// a colour of its own; the frame's palette stays the window's, so the labels, option buttons and
// boxes inside keep theirs (a group box given a palette hands it down to all of them).
#include <QColor>
#include <QFrame>
#include <QRect>
#include <QString>

namespace ridgemap::ui {

class CaptionFrame : public QFrame {
    Q_OBJECT
  public:
    CaptionFrame(const QString& caption, const QColor& captionColour, QWidget* parent = nullptr);

    [[nodiscard]] const QString& title() const { return caption_; }
    [[nodiscard]] const QColor& captionColour() const { return colour_; }
    // Where the caption's text stands in the frame; the top line runs through its middle.
    [[nodiscard]] QRect captionRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
    QColor colour_;
};

}  // namespace ridgemap::ui
