#include "exporttool/ExportViewFit.h"

#include "engine/blocks/PixelBlocks.h"
#include "exporttool/ExportRender.h"

#include <QMatrix4x4>
#include <QVector3D>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {
// The frame's fixed transform puts the model's origin this far in front of the eye.
constexpr double kEyeDistance = 30;
// gluPerspective(60, 1.5, 1.5, 100): the focal length and the depth range the frame draws.
const double kFocal = 1.0 / std::tan(30.0 * 3.14159265358979323846 / 180.0);
constexpr double kAspect = 1.5, kNear = 1.5, kFar = 100;
// glOrtho(-15, 20, -20, 20, -40, 40): the box the orthographic frame draws, in eye units.
constexpr double kOrthoLeft = -15, kOrthoRight = 20, kOrthoBottom = -20, kOrthoTop = 20;
constexpr double kOrthoNear = -40, kOrthoFar = 40;

struct TPoint2 {
    double X, Y;
};

// The turn (b - o) makes to (a - o): positive counter-clockwise.
double Cross(TPoint2 o, TPoint2 a, TPoint2 b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// The convex hull of points given in increasing (Y, X) order, built as they come (the two chains
// of the monotone-chain hull), so that only its corners are ever held.
class THull {
public:
    void Add(TPoint2 p) {
        Push(FLeft, p, 1);
        Push(FRight, p, -1);
    }
    std::vector<TPoint2> Corners() const {
        std::vector<TPoint2> corners = FLeft;
        corners.insert(corners.end(), FRight.begin(), FRight.end());
        return corners;
    }

private:
    static void Push(std::vector<TPoint2>& chain, TPoint2 p, double side) {
        while (chain.size() >= 2 && side * Cross(chain[chain.size() - 2], chain.back(), p) <= 0)
            chain.pop_back();
        chain.push_back(p);
    }
    std::vector<TPoint2> FLeft, FRight;
};

// The corners of the convex outline of the picture's blocks in the plane of their faces, model
// units (a pixel 0.1 wide, +y down). A block's edges lie between the extremes of its row, so each
// row gives only its first block's left edge and its last block's right edge.
std::vector<TPoint2> OutlineCorners(const QImage& picture) {
    const TPixelBlocks blocks(picture);
    THull hull;
    // The line between two rows takes the points of both: the leftmost and the rightmost.
    int lineY = -1, lineLeft = 0, lineRight = 0;
    auto emitLine = [&](int y, int left, int right) {
        const double v = double(float(y / 10.0));
        hull.Add({double(float(left / 10.0)), v});
        hull.Add({double(float(right / 10.0)), v});
    };
    int row = -1, first = 0, last = 0;
    auto endRow = [&] {
        if (row < 0)
            return;
        const int left = first, right = last + 1;
        if (lineY == row) {
            emitLine(row, std::min(lineLeft, left), std::max(lineRight, right));
        } else {
            if (lineY >= 0)
                emitLine(lineY, lineLeft, lineRight);
            emitLine(row, left, right);
        }
        lineY = row + 1;
        lineLeft = left;
        lineRight = right;
    };
    blocks.ForEachBlock([&](int j, int i, TColor) {
        if (i != row) {
            endRow();
            row = i;
            first = j;
        }
        last = j;
    });
    endRow();
    if (lineY >= 0)
        emitLine(lineY, lineLeft, lineRight);
    return hull.Corners();
}

// The turn a frame gives the model: about Z first, then Y, then X, as the frame composes them.
QMatrix4x4 Turn(const TViewState& view) {
    QMatrix4x4 m;
    m.rotate(view.AngleX * 10.0f, 1, 0, 0);
    m.rotate(view.AngleY * 10.0f, 0, 1, 0);
    m.rotate(view.AngleZ * 10.0f, 0, 0, 1);
    return m;
}

// The relief's outline points as the frames see them at scale 1 and no offset, in eye space
// less the fixed 30 units: a frame at scale S and offset (Ox, Oy) sees point w at
// (Ox + S wx, -Oy + S wy, -30 + S wz).
struct TEyePoints {
    std::vector<double> X, Y, Z;
};

// One axis of the picture: window coordinate = Slope[i] * E + Intercept[i] for point i, where E
// is the eye-space offset along the axis.
struct TAxisLine {
    std::vector<double> Slope, Intercept;
};

struct TCentred {
    double Offset = 0; // E that centres the points
    double Span = 0;   // their extent in pixels there
};

// The offset that centres the points on `centre`: the largest and smallest coordinate, each
// rising with E, summed to twice the centre. A safeguarded Newton search; the sum is piecewise
// linear, so it ends in a few steps.
TCentred Centre(const TAxisLine& line, double centre) {
    const size_t n = line.Slope.size();
    const double target = 2 * centre;
    double slowest = std::numeric_limits<double>::infinity();
    for (double a : line.Slope)
        slowest = std::min(slowest, a);
    struct Value {
        double Sum, Slope, Span;
    };
    auto at = [&](double e) {
        double high = -std::numeric_limits<double>::infinity(), low = -high;
        double highSlope = 0, lowSlope = 0;
        for (size_t i = 0; i < n; ++i) {
            const double v = line.Slope[i] * e + line.Intercept[i];
            if (v > high) {
                high = v;
                highSlope = line.Slope[i];
            }
            if (v < low) {
                low = v;
                lowSlope = line.Slope[i];
            }
        }
        return Value{high + low - target, highSlope + lowSlope, high - low};
    };
    double e = 0;
    Value v = at(e);
    // Every slope is at least `slowest`, so the sum moves at least twice that per unit of E.
    double low = v.Sum < 0 ? 0 : -v.Sum / (2 * slowest);
    double high = v.Sum < 0 ? -v.Sum / (2 * slowest) : 0;
    for (int step = 0; step < 200 && v.Sum != 0 && high > low; ++step) {
        if (std::fabs(v.Sum) < 1e-9)
            break;
        if (v.Sum < 0)
            low = e;
        else
            high = e;
        double next = e - v.Sum / v.Slope;
        if (!(next > low && next < high))
            next = low + (high - low) / 2;
        if (next == e)
            break;
        e = next;
        v = at(e);
    }
    return TCentred{e, v.Span};
}

class TFitter {
public:
    TFitter(const TEyePoints& points, bool perspective, const TViewportRect& viewport, int width,
            int height, double margin)
        : FPoints(points), FPerspective(perspective), FViewport(viewport), FWidth(width),
          FHeight(height), FRoomX(width - 2 * margin), FRoomY(height - 2 * margin) {}

    // How much of the room the centred relief takes at scale S on its limiting side (1: all).
    double Fill(double s, TCentred* x = nullptr, TCentred* y = nullptr) const {
        const size_t n = FPoints.X.size();
        TAxisLine across{std::vector<double>(n), std::vector<double>(n)};
        TAxisLine down{std::vector<double>(n), std::vector<double>(n)};
        const double vw = FViewport.Width, vh = FViewport.Height;
        const double cx = FViewport.X + vw / 2, cy = FViewport.Y + vh / 2;
        for (size_t i = 0; i < n; ++i) {
            // Window x = cx + vw / 2 * ndc x; window y = cy + vh / 2 * ndc y.
            double ax, ay, bx, by;
            if (FPerspective) {
                const double distance = kEyeDistance - s * FPoints.Z[i];
                ax = vw / 2 * kFocal / kAspect / distance;
                ay = vh / 2 * kFocal / distance;
                bx = cx + ax * s * FPoints.X[i];
                by = cy + ay * s * FPoints.Y[i];
            } else {
                ax = vw / (kOrthoRight - kOrthoLeft);
                ay = vh / (kOrthoTop - kOrthoBottom);
                bx = cx + ax * (s * FPoints.X[i] - (kOrthoRight + kOrthoLeft) / 2);
                by = cy + ay * (s * FPoints.Y[i] - (kOrthoTop + kOrthoBottom) / 2);
            }
            across.Slope[i] = ax;
            across.Intercept[i] = bx;
            down.Slope[i] = ay;
            down.Intercept[i] = by;
        }
        const TCentred cxFit = Centre(across, FWidth / 2.0), cyFit = Centre(down, FHeight / 2.0);
        if (x)
            *x = cxFit;
        if (y)
            *y = cyFit;
        return std::max(FRoomX > 0 ? cxFit.Span / FRoomX : 0.0, FRoomY > 0 ? cyFit.Span / FRoomY : 0.0);
    }

    // The largest scale at which every point stays within the frame's depth range.
    double LargestScale() const {
        const double nearest = FPerspective ? kNear : kOrthoNear;
        const double farthest = FPerspective ? kFar : kOrthoFar;
        double largest = 1e6;
        for (double z : FPoints.Z) {
            // The distance from the eye is 30 - S z.
            if (z > 0)
                largest = std::min(largest, (kEyeDistance - nearest) / z);
            else if (z < 0)
                largest = std::min(largest, (farthest - kEyeDistance) / -z);
        }
        return largest * (1 - 1e-6);
    }

private:
    const TEyePoints& FPoints;
    const bool FPerspective;
    const TViewportRect FViewport;
    const int FWidth, FHeight;
    const double FRoomX, FRoomY;
};

// GL narrows a wider viewport to its largest, which on Mesa is the largest drawing area the tool
// draws (--size); no viewport is made wider than this.
constexpr int kLargestViewport = 16384;

// The drawing area widened or heightened to 3 : 2 about its centre, as far as GL's largest
// viewport allows (a picture over 10 922 pixels tall and narrower than 3 : 2 keeps less).
TViewportRect FitViewport(int width, int height) {
    TViewportRect viewport;
    if (2 * int64_t(width) >= 3 * int64_t(height)) {
        viewport.Width = width;
        viewport.Height = std::max(
            height, std::min(kLargestViewport, int(std::lround(width / kAspect))));
    } else {
        viewport.Height = height;
        viewport.Width = std::max(
            width, std::min(kLargestViewport, int(std::lround(height * kAspect))));
    }
    viewport.X = -((viewport.Width - width) / 2);
    viewport.Y = -((viewport.Height - height) / 2);
    return viewport;
}

// The viewport `factor` (at least 1) times as large about the drawing area's centre, as far as
// GL's largest viewport allows: what it shows grows about that centre.
TViewportRect Enlarged(const TViewportRect& viewport, int width, int height, double factor) {
    factor = std::min({factor, double(kLargestViewport) / viewport.Width,
                       double(kLargestViewport) / viewport.Height});
    if (!(factor > 1))
        return viewport;
    TViewportRect larger;
    larger.Width = std::max(viewport.Width, int(std::floor(viewport.Width * factor)));
    larger.Height = std::max(viewport.Height, int(std::floor(viewport.Height * factor)));
    larger.X = -((larger.Width - width) / 2);
    larger.Y = -((larger.Height - height) / 2);
    return larger;
}
} // namespace

TViewFit FitView(const QImage& picture, const TModelValues& model, const TExportOptions& options) {
    const int width = options.Placement.Width, height = options.Placement.Height;
    TViewFit fit{options.View, FitViewport(width, height)};
    const std::vector<TPoint2> outline = OutlineCorners(picture);
    if (outline.empty())
        return fit;

    // The frames the fit holds: the still, or every frame of the turn with its shift about the
    // pivot (which grows with the scale as the points do).
    // The blocks reach from z = 0 to their depth: -length / 10, or with heights each to its
    // own, the deepest and the shallowest those of MIN and MAX.
    std::vector<float> depths = {0.0f};
    if (model.Heights.On()) {
        depths.push_back(float(-model.Heights.Min / 10.0));
        depths.push_back(float(-model.Heights.Max / 10.0));
    } else {
        depths.push_back(float(double(-int64_t(model.Length)) / 10.0));
    }
    const QVector3D pivot = ReliefCentre(picture, model);
    const int frames = std::max(1, options.Turntable);
    TEyePoints points;
    for (int k = 0; k < frames; ++k) {
        const TViewState view = options.Turntable > 0
                                    ? TurntableView(options.View, options.Axis, k, frames)
                                    : options.View;
        const QVector3D shift = options.Turntable > 0 && options.PivotCentre
                                    ? TurntableEyeShift(options.View, view, pivot)
                                    : QVector3D();
        const QMatrix4x4 turn = Turn(view);
        for (const TPoint2& corner : outline)
            for (float z : depths) {
                const QVector3D seen = turn.map(QVector3D(float(corner.X), float(corner.Y), z));
                // The fixed transform's half turns keep x and reverse y and z.
                points.X.push_back(double(shift.x()) + seen.x());
                points.Y.push_back(double(shift.y()) - seen.y());
                points.Z.push_back(double(shift.z()) - seen.z());
            }
    }

    const double margin = MarginPixels(options);
    const TFitter fitter(points, options.Perspective, fit.Viewport, width, height, margin);
    double scale = fitter.LargestScale();
    const double fill = fitter.Fill(scale);
    if (fill < 1) {
        // The largest scale the depth range allows leaves room: the viewport grows instead,
        // which enlarges the frame about the centre without moving a block in depth.
        if (fill > 0)
            fit.Viewport = Enlarged(fit.Viewport, width, height, 1 / fill);
    } else {
        // The fill rises with the scale: halve until it is below the room, then narrow down.
        double low = scale, high = scale;
        for (int step = 0; step < 4000 && fitter.Fill(low) >= 1; ++step) {
            high = low;
            low /= 2;
        }
        for (int step = 0; step < 64; ++step) {
            const double middle = std::sqrt(low * high);
            if (!(middle > low && middle < high))
                break;
            (fitter.Fill(middle) <= 1 ? low : high) = middle;
        }
        scale = low;
    }
    TCentred x, y;
    TFitter(points, options.Perspective, fit.Viewport, width, height, margin).Fill(scale, &x, &y);
    fit.View.Scale = float(scale);
    fit.View.OffsetX = float(x.Offset);
    fit.View.OffsetY = float(-y.Offset);
    return fit;
}

TExportOptions WithViewFit(const TExportOptions& options, const TViewFit& fit) {
    TExportOptions fitted = options;
    fitted.View = fit.View;
    fitted.Placement.Fitted = fit.Viewport;
    return fitted;
}
