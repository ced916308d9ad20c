// TControlBar: the bar along the top of the main window whose bands (tool bars) the user drags
// by their grips. The bar arranges the bands into rows by their positions and sizes itself to
// its rows.
#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>
#include <functional>

class QHBoxLayout;

// A band of the control bar: a grip, then a row of tool buttons.
class TToolBar : public QWidget {
    Q_OBJECT
public:
    TToolBar(const QString& name, int bandWidth, QWidget* parent);

    // Adds a button or separator at the right end.
    void AddWidget(QWidget* w);

    // The band's position within the control bar (its buttons' left edge and top).
    int BandLeft() const;
    int BandTop() const { return y(); }
    int BandWidth() const { return FBandWidth; }

    static constexpr int GripWidth = 11;
    static constexpr int BandHeight = 22;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int FBandWidth;
    QHBoxLayout* FLayout;
    QPoint FGrabOffset;
    bool FDragging = false;
};

class TControlBar : public QWidget {
    Q_OBJECT
public:
    explicit TControlBar(QWidget* parent);

    void AddBand(TToolBar* band, int left, int top);

    // Between these, bands may be added and moved without being arranged; EndUpdate arranges
    // them all at once, by the positions they asked for.
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();

    // Asks for a band at a position; the bar then arranges all bands into rows.
    void SetBandPosition(TToolBar* band, int left, int top);
    void SetBandLeft(TToolBar* band, int left) { SetBandPosition(band, left, band->BandTop()); }
    void SetBandTop(TToolBar* band, int top) { SetBandPosition(band, band->BandLeft(), top); }

    // Places the bands in rows of RowSize pixels, by the positions they asked for, and sizes the
    // bar to its rows; afterwards each band's asked-for position is where it was placed, so a
    // later move is compared with where the others really are. Resizing calls OnResize.
    void Arrange();

    int RowCount() const { return FRows; }
    std::function<void()> OnResize;

    static constexpr int RowSize = 26;
    static constexpr int FirstRowTop = 2;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    struct Band {
        TToolBar* band;
        int left, top; // the position asked for
    };
    QList<Band> FBands;
    int FRows = 0;
    int FUpdating = 0;
};
