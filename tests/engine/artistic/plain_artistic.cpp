/*
 * Runs the whole artistic filter in plain sequential loops. plainFilterArtistic smooths the 4-byte
 * source with FilterTranscate, scales it to the working size, normalises it to 0..1, optionally
 * guided-blurs it and takes gradients. It then marks edge pixels and shuffles a pixel order with
 * fixed seeds. Edge strokes, shuffled straight strokes and best-of-candidate strokes are painted,
 * in that order, onto a white working canvas and, when s is not 1, onto a full-size canvas. The
 * last steps write bytes and optionally shade them. Every stroke stage reads and updates the
 * shared Frame state, above all its mask.
 */
#include "plain_artistic.h"

#include "engine/artistic/strokes.h"
#include "engine/common/gradients.h"
#include "engine/common/guided_filter.h"
#include "engine/common/lightness.h"
#include "engine/common/noise_table.h"
#include "engine/common/rescale.h"
#include "engine/common/transcate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace Norvo::Test {

namespace {

using Detail::taper;
using Plane = std::vector<float>;

// kEdge pixels can start edge strokes. The edge stage turns a start that gives too short a stroke
// into kPlain. kNoStroke marks a pixel whose straight stroke was too short, and the
// straight-stroke stages skip it.
enum : unsigned char { kEdge = 0, kPlain = 1, kNoStroke = 2 };

struct Point {
    float x, y;
};

// Truncates toward zero, so -1.5 gives -1.
int trunc(float v) { return int(v); }

// Half away from zero.
int nearest(float v) { return int(v + (v < 0.0f ? -0.5f : 0.5f)); }

// Weighted squared distance with weights 0.5, 1.6 and 0.9 for channels 0, 1 and 2. A difference of
// 0.1 in channel 1 alone gives 0.016.
float strokeDistance(const float* a, const float* b)
{
    return 0.5f * (a[0] - b[0]) * (a[0] - b[0]) + 1.6f * (a[1] - b[1]) * (a[1] - b[1])
           + 0.9f * (a[2] - b[2]) * (a[2] - b[2]);
}

// Maps r from 0 to 2^31 onto -1 to 1 and scales it by angleSpread around p.angle. r = 2^30 gives
// exactly p.angle, and r = 0 gives p.angle - angleSpread.
float randomAngle(const InklineArtistic_paramsCalc& p, int r)
{
    return p.angle + p.angleSpread * (float(r) * 2.0f * (1.0f / 2147483648.0f) - 1.0f);
}

// What the stroke stages work on.
struct Frame {
    // Held by reference, so the Frame must not outlive the record.
    const InklineArtistic_paramsCalc& p;
    int w, h, ws, hs;
    float s;
    Plane W;    // working image
    Plane Ow;   // working canvas
    Plane Full; // full canvas, when s differs from 1
    Plane GX, GY;
    std::vector<unsigned char> mask;
    // order is a permutation of working pixel indices. angles is indexed by the position k in
    // order, not by the pixel.
    std::vector<int> order;
    Plane angles;

    int n() const { return ws * hs; }
    // At s 1 the working canvas is the full canvas and Full stays empty.
    float* fullCanvas() { return s == 1.0f ? Ow.data() : Full.data(); }
    const float* image(int x, int y) const { return W.data() + 3 * (std::size_t(y) * std::size_t(ws) + std::size_t(x)); }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < ws && y < hs; }
    // Distance in pixels to the nearest image side, 0 on the outermost ring.
    int border(int x, int y) const { return std::min(std::min(x, ws - 1 - x), std::min(y, hs - 1 - y)); }
    // The weight of a pixel's colour error by its distance to the border.
    float borderWeight(int x, int y) const
    {
        // Ranges from 1 at the border to 11 at maxStrokeLength or farther inside. With
        // maxStrokeLength 40, a border distance of 10 gives 1 + 10 × 0.25 = 3.5.
        return 1.0f + 10.0f * std::min(float(border(x, y)) / p.maxStrokeLength, 1.0f);
    }
    float error(int pixel) const
    {
        return colorDistance2(pixel, Ow.data(), W.data());
    }
};

// Sums gradient products over a 5x5 window clipped to the image and returns the dominant gradient
// orientation, in radians within ±π/2. A pure x gradient gives 0, so the step (-sin, cos) = (0,
// ±1) runs along a vertical edge.
float contourAngle(const Frame& f, int cx, int cy)
{
    float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
    for (int y = std::max(0, cy - 2); y <= std::min(f.hs - 1, cy + 2); ++y)
        for (int x = std::max(0, cx - 2); x <= std::min(f.ws - 1, cx + 2); ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(f.ws) + std::size_t(x);
            sxx += f.GX[i] * f.GX[i];
            syy += f.GY[i] * f.GY[i];
            sxy += f.GX[i] * f.GY[i];
        }
    return std::atan2(2.0f * sxy, sxx - syy) / 2.0f;
}

// Walks from the start in one direction and appends points but not the start itself. Each step
// blends the previous direction with the local contour tangent by edgeInertia, renormalises it and
// moves strokeStep. The walk ends when the distance to the start shrinks, when it leaves the
// image, when the colour differs from the start's by more than edgeAccuracy, or when
// maxStrokeLength is reached.
void traceEdgeStroke(const Frame& f, int x0, int y0, float direction, std::vector<Point>& points)
{
    const InklineArtistic_paramsCalc& p = f.p;
    const float* reference = f.image(x0, y0);
    const float theta0 = contourAngle(f, x0, y0);
    Point d{direction * -std::sin(theta0), direction * std::cos(theta0)};
    Point at{float(x0), float(y0)};
    float walked = 0.0f, previous = 0.0f;
    do {
        const float theta = contourAngle(f, nearest(at.x), nearest(at.y));
        const Point t{direction * -std::sin(theta), direction * std::cos(theta)};
        d = {p.edgeInertia * d.x + (1.0f - p.edgeInertia) * t.x, p.edgeInertia * d.y + (1.0f - p.edgeInertia) * t.y};
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        d = {d.x / length, d.y / length};
        at = {at.x + p.strokeStep * d.x, at.y + p.strokeStep * d.y};
        const float dd = (at.x - float(x0)) * (at.x - float(x0)) + (at.y - float(y0)) * (at.y - float(y0));
        // A shrinking distance means the path is curling back toward the start.
        if (dd < previous)
            return;
        const int cx = nearest(at.x), cy = nearest(at.y);
        if (!f.inside(cx, cy) || strokeDistance(f.image(cx, cy), reference) > p.edgeAccuracy)
            return;
        points.push_back(at);
        walked += p.strokeStep;
        previous = dd;
    } while (walked < p.maxStrokeLength);
}

// Scans order cyclically and skips kPlain pixels, so each start is an edge pixel. remaining counts
// the edge pixels still eligible; without remaining > 0 the inner scan would never find one. A
// rejected start becomes kPlain, so the loop ends once every edge pixel has failed.
void edgeStrokes(Frame& f, int edgePixels)
{
    const InklineArtistic_paramsCalc& p = f.p;
    int cursor = 0, drawn = 0, remaining = edgePixels;
    while (drawn < p.edgeStrokeCount && remaining > 0) {
        int start;
        do {
            start = f.order[std::size_t(cursor)];
            cursor = cursor + 1 < f.n() ? cursor + 1 : 0;
        } while (f.mask[std::size_t(start)] == kPlain);
        const int x = start % f.ws, y = start / f.ws;
        std::vector<Point> points{{float(x), float(y)}};
        traceEdgeStroke(f, x, y, -1.0f, points);
        const std::size_t first = points.size();
        traceEdgeStroke(f, x, y, +1.0f, points);
        const int count = int(points.size());
        // The count includes the start point. The negated > also rejects NaN.
        if (!(p.strokeStep * float(count) > p.minStrokeLength)) {
            f.mask[std::size_t(start)] = kPlain;
            --remaining;
            continue;
        }
        // Reverses the backward half so the points run from one end, through the start, to the
        // other end.
        std::reverse(points.begin(), points.begin() + std::ptrdiff_t(first));
        float colour[3];
        // The stroke's colour is the image colour at its first end, not at the start pixel.
        std::copy_n(f.image(nearest(points[0].x), nearest(points[0].y)), 3, colour);
        for (int i = 0; i < count; ++i) {
            const float opacity = taper(float(i) / float(count - 1)) * p.edgeLightness;
            plainDrawDab(f.ws, f.hs, colour, f.Ow.data(), points[std::size_t(i)].x, points[std::size_t(i)].y,
                         opacity, p.edgeWidth);
            // The full canvas gets the same dabs with coordinates and width scaled by s.
            if (f.s != 1.0f)
                plainDrawDab(f.w, f.h, colour, f.Full.data(), f.s * points[std::size_t(i)].x,
                             f.s * points[std::size_t(i)].y, opacity, f.s * p.edgeWidth);
        }
        ++drawn;
    }
}

// True when the stroke was drawn.
bool straightStroke(Frame& f, int x, int y, float angle)
{
    const InklineArtistic_paramsCalc& p = f.p;
    float colour[3];
    std::copy_n(f.image(x, y), 3, colour);
    const float sn = std::sin(angle), cs = std::cos(angle), step = p.strokeStep;
    const auto walk = [&](float ax, float ay) {
        Point at{float(x), float(y)};
        float walked = 0.0f;
        for (;;) {
            const int cx = nearest(at.x), cy = nearest(at.y);
            if (!f.inside(cx, cy) || strokeDistance(f.image(cx, cy), colour) > p.accuracy)
                return at;
            at = {at.x + ax, at.y + ay};
            walked += step;
            if (!(walked < p.maxStrokeLength))
                return at;
        }
    };
    Point u{float(x), float(y)}, t = u;
    // When maxStrokeLength is zero or negative, both ends stay at the start, so the length is 0
    // and the pixel is marked kNoStroke.
    if (p.maxStrokeLength > 0.0f) {
        u = walk(step * -sn, step * cs);
        t = walk(step * sn, step * -cs);
    }
    const float length = std::sqrt((u.x - t.x) * (u.x - t.x) + (u.y - t.y) * (u.y - t.y));
    if (!(length > p.minStrokeLength)) {
        f.mask[std::size_t(y) * std::size_t(f.ws) + std::size_t(x)] = kNoStroke;
        return false;
    }
    // The extra half step keeps the last dab near e = 1. A length of 4 with step 1 gives dabs at e
    // = 0, 0.25, …, 1.
    for (float along = 0.0f; along < length + 0.5f * step; along += step) {
        const float e = along / length;
        plainDrawDab(f.ws, f.hs, colour, f.Ow.data(), u.x + e * (t.x - u.x), u.y + e * (t.y - u.y),
                     taper(e) * p.strokeLightness, p.strokeWidth);
    }
    if (f.s != 1.0f) {
        // The same step over an s-times longer line gives s times as many dabs, and the radius is
        // scaled by s too.
        const float full = length * f.s;
        for (float along = 0.0f; along < full + 0.5f * step; along += step) {
            const float e = along / full;
            plainDrawDab(f.w, f.h, colour, f.Full.data(), f.s * u.x + e * f.s * (t.x - u.x),
                         f.s * u.y + e * f.s * (t.y - u.y), taper(e) * p.strokeLightness, p.strokeWidth * f.s);
        }
    }
    return true;
}

// Takes starts from order once, front to back, skipping kNoStroke pixels and pixels whose weighted
// error is below 1. With grade 0.5 and strokeCount 100 the target is 50, and the stage stops once
// failed strokes exceed 50 or order runs out.
void shuffledStrokes(Frame& f)
{
    const InklineArtistic_paramsCalc& p = f.p;
    const int target = trunc(p.grade * float(p.strokeCount));
    int cursor = 0, drawn = 0, started = 0;
    while (drawn < target) {
        if (started - drawn > target || cursor >= f.n())
            return;
        ++started;
        int k, pixel;
        do {
            k = cursor++;
            if (k >= f.n())
                return;
            pixel = f.order[std::size_t(k)];
        } while (f.mask[std::size_t(pixel)] == kNoStroke);
        const int x = pixel % f.ws, y = pixel / f.ws;
        // A pixel that already matches closely enough is not counted as an attempt.
        if (f.borderWeight(x, y) * f.error(pixel) < 1.0f) {
            --started;
            continue;
        }
        drawn += straightStroke(f, x, y, f.angles[std::size_t(k)]);
    }
}

// Draws the other share of strokes, trunc((1 - grade) × strokeCount). Each stroke samples
// candidateCount random pixels that are not kNoStroke and keeps the one with the highest weighted
// error. r is drawn before the candidates and sets the stroke's angle.
void candidateStrokes(Frame& f)
{
    const InklineArtistic_paramsCalc& p = f.p;
    const int target = trunc((1.0f - p.grade) * float(p.strokeCount));
    int drawn = 0, started = 0;
    while (drawn < target) {
        if (started - drawn > target)
            return;
        ++started;
        const int r = std::rand();
        float best = -1.0f;
        int bestX = 0, bestY = 0;
        for (int c = 0; c < p.candidateCount; ++c) {
            int x, y;
            do {
                x = std::rand() % f.ws;
                y = std::rand() % f.hs;
            } while (f.mask[std::size_t(y) * std::size_t(f.ws) + std::size_t(x)] == kNoStroke);
            const float score = f.borderWeight(x, y) * f.error(y * f.ws + x);
            if (score > best) {
                best = score;
                bestX = x;
                bestY = y;
            }
        }
        drawn += straightStroke(f, bestX, bestY, randomAngle(p, r));
    }
}

// Rounds half away from zero, then clamps. For example, 254.6 gives 255 and -3 gives 0.
unsigned char toByte(float v)
{
    const float r = std::round(v);
    return static_cast<unsigned char>(r <= 0.0f ? 0.0f : r >= 255.0f ? 255.0f : r);
}

} // namespace

// Channel 2 carries the 0.299 luma weight. Darker colours get larger dabs, r = radius × (2 -
// luma), and stronger ones, k = (1 - luma) × opacity, so a white dab changes nothing. The falloff
// is 1 at the centre and 0 at u = 1. With luma 0.5, radius 2 and opacity 1: r = 3, and the centre
// pixel blends halfway toward colour.
void plainDrawDab(int width, int height, const float* colour, float* canvas, float x, float y, float opacity,
                  float radius)
{
    const float luma = 0.299f * colour[2] + 0.587f * colour[1] + 0.114f * colour[0];
    const float r = float(double(radius) * (2.0 - double(luma)));
    const float k = (1.0f - luma) * opacity;
    const int top = std::max(0, trunc(y - r)), bottom = std::min(height - 1, trunc(r + y + 1.0f));
    const int left = std::max(0, trunc(x - r)), right = std::min(width - 1, trunc(r + x + 1.0f));
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px) {
            const float dx = float(px) - x, dy = float(py) - y;
            const float d2 = dx * dx + dy * dy;
            // The test is strict, so a radius of 0 touches no pixel.
            if (!(d2 < r * r))
                continue;
            const float u = std::sqrt(d2) / r;
            const float weight = ((1.5f * u * u - 2.5f * u) * std::sqrt(u) + 1.0f) * k;
            float* c = canvas + 3 * (std::size_t(py) * std::size_t(width) + std::size_t(px));
            for (int j = 0; j < 3; ++j)
                c[j] = colour[j] * weight + c[j] * (1.0f - weight);
        }
}

void plainFilterArtistic(int w, int h, const unsigned char* source, unsigned char* destination,
                         const InklineArtistic_paramsCalc& p)
{
    Frame f{p, w, h, 0, 0, p.simplicity, {}, {}, {}, {}, {}, {}, {}, {}};
    // At s 1 the working size is the frame size exactly. Otherwise it is truncated: 1920 / 2.5
    // gives 768.
    f.ws = f.s == 1.0f ? w : trunc(float(w) / f.s);
    f.hs = f.s == 1.0f ? h : trunc(float(h) / f.s);
    const std::size_t m = std::size_t(w) * std::size_t(h), n = std::size_t(f.ws) * std::size_t(f.hs);

    // An empty working image skips every stroke stage and leaves the output white.
    if (n > 0) {
        // "transcat", "rescale", "lum"
        Plane smoothed(3 * m);
        std::vector<int32_t> scratch(3 * m);
        // The row stride is 4 × w and the output is indexed by 4 × i, so both buffers must be
        // packed 4-byte pixels without row padding.
        FilterTranscate(p.transRadius, p.transThreshold, w, h, 1.0f, source, 4 * w, smoothed.data(), scratch.data());
        f.W.resize(3 * n);
        if (f.s != 1.0f)
            DataStorage::rescaleBicubic<float, 3>(f.W.data(), f.ws, f.hs, smoothed.data(), w, h, nullptr, false, -1);
        else
            f.W = smoothed;
        Plane lum(n);
        for (std::size_t i = 0; i < n; ++i) {
            float* c = f.W.data() + 3 * i;
            for (int j = 0; j < 3; ++j)
                c[j] = c[j] / 255.0f;
            lum[i] = lightnessFromRgb(c[2], c[1], c[0]);
        }

        // "blur", "grads"
        Plane guide(3 * n), s1(n), s2(n), s3(n), s4(n);
        if (p.preBlur)
            FastSmartBluring(f.ws, f.hs, p.preBlurRadius, p.blurEpsilon, f.W.data(), f.W.data(), guide.data(),
                             s1.data(), s2.data(), s3.data(), s4.data());
        f.GX.resize(n);
        f.GY.resize(n);
        // s1 and s2 are reused as scratch after the blur.
        MakeGrads(0.85f, f.ws, f.hs, lum.data(), f.GX.data(), f.GY.data(), nullptr, s1.data(), s2.data());

        // "fill_1", "mask"
        f.Ow.assign(3 * n, 1.0f);
        if (f.s != 1.0f)
            f.Full.assign(3 * m, 1.0f);
        const float level2 = p.edgeLevel * p.edgeLevel;
        f.mask.resize(n);
        int edgePixels = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // A pixel is an edge only when its squared gradient magnitude exceeds edgeLevel². Even
            // at edgeLevel 0, a uniform frame has no edges.
            f.mask[i] = f.GX[i] * f.GX[i] + f.GY[i] * f.GY[i] <= level2 ? kPlain : kEdge;
            edgePixels += f.mask[i] == kEdge;
        }

        // "shuffle"
        std::srand(0);
        f.order.resize(n);
        f.angles.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            f.order[i] = int(i);
            f.angles[i] = randomAngle(p, std::rand());
        }
        // A default-seeded engine swaps each position with one drawn from the whole range, giving
        // the same order for the same n. n > 0 here, so the range is valid.
        std::mt19937 engine;
        std::uniform_int_distribution<int> pick(0, int(n) - 1);
        for (std::size_t i = 0; i < n; ++i)
            std::swap(f.order[i], f.order[std::size_t(pick(engine))]);

        // "nume", "grade", "ungrade"
        edgeStrokes(f, edgePixels);
        shuffledStrokes(f);
        candidateStrokes(f);
    }

    // "out"
    for (std::size_t i = 0; i < m; ++i) {
        unsigned char* d = destination + 4 * i;
        // Byte 0 is always copied from the source, whatever the settings.
        d[0] = source[4 * i];
        if (n == 0) {
            d[1] = d[2] = d[3] = 255;
            continue;
        }
        const float* c = f.fullCanvas() + 3 * i;
        if (p.blackWhite) {
            d[1] = d[2] = d[3] = toByte(lightnessFromRgb(c[2], c[1], c[0]) * 255.0f);
        } else {
            // Output bytes 1, 2 and 3 take canvas channels 2, 1 and 0.
            d[1] = toByte(c[2] * 255.0f);
            d[2] = toByte(c[1] * 255.0f);
            d[3] = toByte(c[0] * 255.0f);
        }
    }

    // "PP"
    if (!p.postProcessing)
        return;
    // Planes 9 to 11 hold the source channels and 12 to 14 their blurs; planes 0 to 8 serve as
    // three scratch planes per channel.
    std::vector<Plane> pp(15, Plane(m));
    for (int k = 0; k < 3; ++k) {
        for (std::size_t i = 0; i < m; ++i)
            pp[std::size_t(9 + k)][i] = source[4 * i + 1 + std::size_t(k)];
        FastSmartBluringMono(w, h, trunc(p.postBlur), p.blurEpsilon, pp[std::size_t(9 + k)].data(),
                             pp[std::size_t(12 + k)].data(), pp[std::size_t(3 * k)].data(),
                             pp[std::size_t(3 * k + 1)].data(), pp[std::size_t(3 * k + 2)].data());
        // The source values are written back after the blur, so the comparison below reads source
        // values whatever the blur left in these planes.
        for (std::size_t i = 0; i < m; ++i)
            pp[std::size_t(9 + k)][i] = source[4 * i + 1 + std::size_t(k)];
    }
    // Noise is requested only when postNoise is positive, three values per pixel.
    const float* noise = p.postNoise > 0.0f ? NoiseTable::instance().ensure(3 * uint64_t(m)) : nullptr;
    // Values below lo go to 0, values at or above hi go to 255, and those between are stretched by
    // gain. postContrast 0.5 gives lo 63.75, hi 191.25 and gain 2. At 1, gain is infinite, but lo
    // equals hi, so every value takes one of the first two branches.
    const float lo = p.postContrast * 255.0f * 0.5f, hi = 255.0f - lo, gain = 255.0f / (255.0f - 2.0f * lo);
    for (std::size_t i = 0; i < m; ++i) {
        float ratio[3];
        for (int k = 0; k < 3; ++k) {
            float b = pp[std::size_t(12 + k)][i];
            if (noise)
                b = b + p.postNoise * noise[3 * i + std::size_t(k)];
            b = std::clamp(b, 0.0f, 255.0f);
            const float src = source[4 * i + 1 + std::size_t(k)];
            // Where the blurred value exceeds the source value, the pixel is darker than its
            // surroundings and its ratio falls below 255. Elsewhere the ratio stays 255.
            ratio[k] = b > pp[std::size_t(9 + k)][i] ? src / b * 255.0f : 255.0f;
        }
        // One mean scales all three output bytes, so this shading does not change the hue.
        const float mean = (ratio[0] + ratio[1] + ratio[2]) / 3.0f;
        for (int k = 0; k < 3; ++k) {
            unsigned char& d = destination[4 * i + 1 + std::size_t(k)];
            const float o = std::clamp(mean * float(d) / 255.0f, 0.0f, 255.0f);
            d = o - lo <= 0.0f ? 0 : o >= hi ? 255 : static_cast<unsigned char>(std::clamp(trunc((o - lo) * gain), 0, 255));
        }
    }
}

} // namespace Norvo::Test
