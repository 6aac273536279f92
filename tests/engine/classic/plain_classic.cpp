/*
 * Re-draws the classic hatching filter as one straight, single-threaded run over plain vectors.
 * The source colour goes to YUV, and seed pixels are drawn from a fixed-seed std::mt19937. The
 * luma is rescaled to the working size, optionally blurred and turned into gradients, edge seeds
 * take their direction from the local structure tensor, and a difference of two erf-built
 * Gaussians gives the tone target. The seed list is then cut into 64 chunks that take hatching
 * passes in turn, painting through plainPaintStroke into the shared Frame. Last, the paper becomes
 * grey or colour bytes, and the optional post-processing follows.
 */
#include "plain_classic.h"

#include "engine/classic/colour.h"
#include "engine/common/gradients.h"
#include "engine/common/guided_filter.h"
#include "engine/common/noise_table.h"
#include "engine/common/rescale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace Norvo::Test {

namespace {

using Detail::roundToByte;
using Detail::truncToByte;
using Plane = std::vector<float>;

// Chunk c covers the seed slots from n * c / 64 up to n * (c + 1) / 64. Chunks are passed in turn,
// so both the cut and the order of passes shape the result.
constexpr int kChunks = 64; // the engine's cut of the seed list

// Converts toward zero, not down: trunc(-0.5f) is 0, so a reach that starts left of a pixel is
// still clamped by std::max afterwards.
int trunc(float v) { return int(v); }

// Has no bounds check, so x must lie in [0, width - 1) and y likewise, as strokeEnd ensures. For
// example, x = 2.25 and y = 0 give 0.75 * v(2, 0) + 0.25 * v(3, 0).
float sampleBilinear(int width, const Plane& plane, float x, float y)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - float(ix), fy = y - float(iy);
    const auto v = [&](int px, int py) { return plane[std::size_t(py) * std::size_t(width) + std::size_t(px)]; };
    return (1.0f - fx) * (1.0f - fy) * v(ix, iy) + fx * (1.0f - fy) * v(ix + 1, iy)
           + (1.0f - fx) * fy * v(ix, iy + 1) + fx * fy * v(ix + 1, iy + 1);
}

// The share of a stroke's darkness across a stroke 2 * width wide.
float widthShare(int k)
{
    // Computes (k + 1)(k + 2) / 2 over (k + 1)^2, with k = 3 giving 10 / 16 = 0.625. The division
    // by 2 is exact because the product of two consecutive integers is even, and int64_t keeps
    // large k from overflowing.
    const int64_t k1 = int64_t(k) + 1;
    return float(k1 * (k1 + 1) / 2) / float(k1 * k1);
}

struct Point {
    float x, y;
};

// Everything the strokes work on.
struct Frame {
    // w and h are the frame size, ws and hs the working size after dividing by s. index and dir
    // hold each seed's working pixel and its half-pixel step.
    int w, h, ws, hs;
    float s;
    Plane Y, U, V;   // frame planes
    Plane T, P, E;   // remaining tone, working paper, tone target
    Plane* O;        // frame paper: P itself when s is 1
    Plane fullPaper; // O when s differs from 1
    Plane C1, C2;    // chroma, with colour
    std::vector<int> index;
    std::vector<Point> dir;
};

// Walks from (x, y) in steps of d, each 0.5 long, until it leaves the working plane with a
// one-pixel margin for sampleBilinear, meets tone below 0, or has walked more than half. For
// example, half = 2 stops after five steps, 2.5 pixels out. A half below 0.5, or NaN, returns the
// first step without checking it.
Point strokeEnd(const Frame& f, float x, float y, Point d, float half)
{
    Point e{x + d.x, y + d.y};
    if (!(half >= 0.5f))
        return e;
    float walked = 0.5f;
    for (;;) {
        if (e.x < 0.0f || e.x >= float(f.ws - 1) || e.y < 0.0f || e.y >= float(f.hs - 1))
            break;
        if (sampleBilinear(f.ws, f.T, e.x, e.y) < 0.0f)
            break;
        e = {e.x + d.x, e.y + d.y};
        walked += 0.5f;
        if (walked > half)
            break;
    }
    return e;
}

// One pass over the slots [a, b) of a chunk; the slots kept go to the
// front. Whether another pass follows: some seed is still lighter than the
// threshold and the pass changed the working paper (a pass that paints
// nothing would be repeated unchanged for ever).
bool hatchPass(Frame& f, const InklineClassic_paramsCalc& p, int sampleStepY, int a, int& b)
{
    // w2 and d2 paint the frame-sized paper. The width grows by s, and the darkness is rescaled by
    // the ratio of widthShare values. For example, width 2 and s = 2 give 0.6 / (0.5556 * 2),
    // about 0.54 of strokeDarkness.
    const float w2 = p.strokeWidth * f.s;
    const float d2 = p.strokeDarkness
                     * (widthShare(trunc(2.0f * p.strokeWidth)) / (widthShare(trunc(2.0f * p.strokeWidth * f.s)) * f.s));
    // Tracks the largest remaining tone of the seeds reached this pass, so that -1000 stays only
    // when every seed was dropped.
    float c = -1000.0f;
    int k = a;
    bool changed = false;
    for (int j = a; j < b; ++j) {
        const int pixel = f.index[std::size_t(j)];
        const float d = f.T[std::size_t(pixel)];
        // A seed whose remaining tone is under the threshold is not copied to the front, so it
        // leaves the chunk for good once b shrinks to k.
        if (d < p.toneThreshold)
            continue;
        f.index[std::size_t(k)] = pixel;
        f.dir[std::size_t(k)] = f.dir[std::size_t(j)];
        const Point dir = f.dir[std::size_t(k)];
        const int x = pixel % f.ws, y = pixel / f.ws;
        // The slot position k varies the stroke length from 0.5 to 1.49 times strokeLength.
        const float factor = float(k % 100) * 0.01f + 0.5f;
        const float half = p.strokeLength * factor * 0.5f;
        Point fwd{float(x), float(y)}, back = fwd;
        // A seed on the last working column or row keeps fwd equal to back. The zero-length check
        // below then skips it before k advances, so its slot is overwritten and the seed is
        // dropped.
        if (x < f.ws - 1 && y < f.hs - 1) {
            fwd = strokeEnd(f, float(x), float(y), dir, half);
            back = strokeEnd(f, float(x), float(y), Point{-dir.x, -dir.y}, half);
        }
        c = std::max(c, d);
        const float length = std::sqrt((fwd.x - back.x) * (fwd.x - back.x) + (fwd.y - back.y) * (fwd.y - back.y));
        if (length == 0.0f)
            continue;

        // Chroma goes on the working plane only when s is 1, since only then is that plane the
        // frame-sized one that C1 and C2 match.
        const bool workingChroma = f.s == 1.0f && !f.C1.empty();
        // The call comes before || changed so that it always runs; with the operands swapped,
        // short-circuiting would skip painting once anything had changed.
        changed = plainPaintStroke(f.ws, f.hs, f.P.data(), f.E.data(), f.T.data(), workingChroma ? f.C1.data() : nullptr,
                         workingChroma ? f.C2.data() : nullptr, p.strokeWidth, p.strokeDarkness, fwd.x, fwd.y,
                         back.x, back.y, length, f.U[std::size_t(pixel)], f.V[std::size_t(pixel)])
                  || changed;
        k = k + 1;
        if (f.s != 1.0f) {
            // The offset k % sampleStepY is computed from the slot count after the increment and
            // is added to both y ends on the frame paper.
            const int ro = sampleStepY >= 1 ? k % sampleStepY : 0;
            // The seed's frame pixel is where U and V are read for the frame-sized stroke; the
            // clamp keeps x * s and y * s inside the frame.
            const int fx = std::clamp(trunc(float(x) * f.s), 0, f.w - 1);
            const int fy = std::clamp(trunc(float(y) * f.s), 0, f.h - 1);
            const std::size_t fp = std::size_t(fy) * std::size_t(f.w) + std::size_t(fx);
            const bool chroma = !f.C1.empty();
            plainPaintStroke(f.w, f.h, f.O->data(), nullptr, nullptr, chroma ? f.C1.data() : nullptr,
                             chroma ? f.C2.data() : nullptr, w2, d2, fwd.x * f.s, float(double(fwd.y * f.s) + ro),
                             back.x * f.s, float(double(back.y * f.s) + ro), length * f.s, f.U[fp], f.V[fp]);
        }
    }
    b = k;
    // Another pass is wanted only if a seed is still above the threshold, at least one seed was
    // kept, and some paper value moved.
    return c > p.toneThreshold && k > a && changed;
}

// Works as a round-robin queue. A chunk that asks for another pass goes to the back, so every
// chunk finishes pass k before any starts pass k + 1. hatchPass shrinks end[c] in place.
void strokes(Frame& f, const InklineClassic_paramsCalc& p, int sampleStepY, int n)
{
    // Every chunk makes a pass before any makes the next.
    std::vector<int> begin(kChunks), end(kChunks);
    std::deque<int> waiting;
    for (int c = 0; c < kChunks; ++c) {
        // Bounds are computed in int64_t so that n * 64 cannot overflow. With n = 100, chunk 0 is
        // [0, 1) and chunk 1 is [1, 3); when n < 64 the empty chunks are never queued.
        begin[std::size_t(c)] = int(int64_t(n) * c / kChunks);
        end[std::size_t(c)] = int(int64_t(n) * (c + 1) / kChunks);
        if (end[std::size_t(c)] > begin[std::size_t(c)])
            waiting.push_back(c);
    }
    while (!waiting.empty()) {
        const int c = waiting.front();
        waiting.pop_front();
        if (hatchPass(f, p, sampleStepY, begin[std::size_t(c)], end[std::size_t(c)]))
            waiting.push_back(c);
    }
}

} // namespace

// Steps t from 0 to just past 1 in steps of 1 / length, so length must be above 0. Around each
// centre it lowers paper within reach of the line by darkness times 1 - 3r^2 + 2r^3, which is 1 on
// the line and 0 at the edge. Pixels under several centres are lowered each time. It returns
// whether any paper value actually changed.
bool plainPaintStroke(int width, int height, float* paper, const float* target, float* tone,
                      float* chroma1, float* chroma2, float halfWidth, float darkness, float x1, float y1,
                      float x2, float y2, float length, float u, float v)
{
    bool changed = false;
    const float dx = x2 - x1, dy = y2 - y1;
    const float step = 1.0f / length;
    // The extra half step makes t reach 1 despite float accumulation. With length 4, step 0.25 and
    // end 1.125 give five centres: 0, 0.25, 0.5, 0.75 and 1.
    const float end = 0.5f * step + 1.0f;
    for (float t = 0.0f; t < end; t += step) {
        float reach = halfWidth;
        // Strokes shorter than 10 keep a constant reach. Longer strokes taper from 0.25 / 0.85 of
        // halfWidth at the ends to 1 / 0.85 in the middle.
        if (!(length < 10.0f)) {
            // The fourth root as two square roots (each rounded exactly).
            const float g = std::sqrt(std::sqrt(2.0f * (0.5f - std::fabs(0.5f - t / end))));
            reach = (0.75f * g + 0.25f) * halfWidth / 0.85f;
        }
        const float cx = x1 + t * dx, cy = y1 + t * dy;
        const int top = std::max(0, trunc(cy - reach)), bottom = std::min(height - 1, trunc(cy + reach) + 1);
        const int left = std::max(0, trunc(cx - reach)), right = std::min(width - 1, trunc(cx + reach) + 1);
        for (int py = top; py <= bottom; ++py)
            for (int px = left; px <= right; ++px) {
                // q is the distance from the whole line through both ends: the cross product
                // divided by the length, since step is 1 / length.
                const float q = std::fabs((float(px) - x1) * dy - (float(py) - y1) * dx) * step;
                if (q >= reach)
                    continue;
                const float r = q / reach;
                const float weight = (2.0f * r - 3.0f) * (r * r) + 1.0f;
                const std::size_t i = std::size_t(py) * std::size_t(width) + std::size_t(px);
                const float before = paper[i];
                paper[i] = paper[i] - weight * darkness;
                changed = changed || paper[i] != before;
                if (chroma1) {
                    // Chroma is pulled toward the seed's (u, v) by the same weight, reaching them
                    // exactly on the line.
                    chroma1[i] = chroma1[i] + (u - chroma1[i]) * weight;
                    chroma2[i] = chroma2[i] + (v - chroma2[i]) * weight;
                }
                if (tone)
                    tone[i] = paper[i] - target[i];
            }
    }
    return changed;
}

void plainFilterClassic(int w, int h, int frameValue, const unsigned char* source, unsigned char* destination,
                        const InklineClassic_paramsCalc& p, float sizeFactor, Detail::PointT<int> sampleStep)
{
    Frame f;
    f.w = w;
    f.h = h;
    f.s = p.simplicity;
    // For example, s = 2.5 on a 1000 x 500 frame gives a 400 x 200 working plane.
    f.ws = f.s == 1.0f ? w : trunc(float(w) / f.s);
    f.hs = f.s == 1.0f ? h : trunc(float(h) / f.s);
    const std::size_t m = std::size_t(w) * std::size_t(h), nw = std::size_t(f.ws) * std::size_t(f.hs);

    // "fn_1" and "YUV"
    f.Y.resize(m);
    f.U.resize(m);
    f.V.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
        // Byte 0 is alpha, and bytes 1 to 3 are red, green and blue. U and V are centred on 0, so
        // grey has no chroma.
        const float r = source[4 * i + 1], g = source[4 * i + 2], b = source[4 * i + 3];
        f.Y[i] = 0.299f * r + 0.587f * g + 0.114f * b;
        f.U[i] = -0.16874f * r - 0.33126f * g + 0.5f * b;
        f.V[i] = 0.5f * r - 0.41869f * g - 0.08131f * b;
    }

    // "rnd"
    const int n = nw > 0 ? std::max(0, int(p.seedCount)) : 0;
    f.index.resize(std::size_t(n));
    f.dir.resize(std::size_t(n));
    if (n > 0) {
        // The fixed seed makes every run pick the same pixels.
        std::mt19937 engine(5489);
        std::uniform_int_distribution<int> pick(0, int(nw) - 1);
        for (int i = 0; i < n; ++i) {
            const int u = pick(engine);
            // The first grade * n seeds keep the drawn pixel, and the rest move by frameValue
            // modulo nw, made non-negative. For example, u = 3, frameValue = -5 and nw = 10 give
            // 8.
            const int64_t moved = ((int64_t(u) + frameValue) % int64_t(nw) + int64_t(nw)) % int64_t(nw);
            f.index[std::size_t(i)] = float(i) < p.grade * float(n) ? u : int(moved);
        }
    }

    // Beyond its own steps, P serves as scratch for the blur and gradients until it is reset to
    // white paper.
    Plane L(nw), K(nw), GX(nw), GY(nw), S1(nw), S2(nw);
    f.P.resize(nw);
    if (nw > 0) {
        // "rescale", "blur", "grads"
        if (f.s != 1.0f)
            DataStorage::rescaleBicubic<float, 1>(L.data(), f.ws, f.hs, f.Y.data(), w, h, nullptr, false, -1);
        else
            L = f.Y;
        if (p.preBlur)
            FastSmartBluringMono(f.ws, f.hs, p.blurRadius, p.blurSigma, L.data(), K.data(), S1.data(), S2.data(),
                                 f.P.data());
        else
            K = L;
        // The gradient scale is 1.6 at sizeFactor 1 and grows as sizeFactor^0.75.
        MakeGrads(float(1.6 * std::pow(double(sizeFactor), 0.75)), f.ws, f.hs, K.data(), GX.data(), GY.data(),
                  f.P.data(), S1.data(), S2.data());

        // "cond", "dir"
        const float theta = float(double(p.hatchAngle + 90.0f) * M_PI / 180.0);
        const Point d0{0.5f * std::cos(theta), 0.5f * std::sin(theta)};
        for (int i = 0; i < n; ++i) {
            const int pixel = f.index[std::size_t(i)];
            f.dir[std::size_t(i)] = d0;
            // Only seeds where half of what MakeGrads left in P exceeds edgeAccuracy get their own
            // direction; a NaN keeps the default.
            if (!(0.5f * f.P[std::size_t(pixel)] > p.edgeAccuracy))
                continue;
            const int x = pixel % f.ws, y = pixel / f.ws;
            float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
            for (int yy = std::max(0, y - 3); yy <= std::min(f.hs - 1, y + 4); ++yy)
                for (int xx = std::max(0, x - 3); xx <= std::min(f.ws - 1, x + 4); ++xx) {
                    const std::size_t q = std::size_t(yy) * std::size_t(f.ws) + std::size_t(xx);
                    sxx += GX[q] * GX[q];
                    syy += GY[q] * GY[q];
                    sxy += GX[q] * GY[q];
                }
            // psi is the dominant gradient orientation over the 8 x 8 window, and the step (sin
            // psi, -cos psi) / 2 is perpendicular to it, so strokes follow the edge.
            const float psi = 0.5f * std::atan2(2.0f * sxy, sxx - syy);
            f.dir[std::size_t(i)] = {0.5f * std::sin(psi), -0.5f * std::cos(psi)};
        }

        // "canvas": K becomes the tone target E.
        const float sigma1 = 0.1f * p.edgeScale * sizeFactor, sigma2 = 0.66f * p.edgeScale * sizeFactor;
        // Only a negative edgeScale * sizeFactor makes sigma1 exceed sigma2; the target then stays
        // the blurred luma K.
        if (!(sigma1 > sigma2)) {
            const float a1 = 1.0f / (sigma1 * std::sqrt(2.0f)), a2 = 1.0f / (sigma2 * std::sqrt(2.0f));
            float k1[11], k2[11];
            for (int k = -5; k <= 5; ++k) {
                const float fk = float(k);
                // Each tap integrates a Gaussian over one pixel through erf; the two kernels are
                // weighted 8 and 1.25.
                k1[k + 5] = 8.0f * 0.5f * (std::erf((fk + 0.5f) * a1) - std::erf((fk - 0.5f) * a1));
                k2[k + 5] = 1.25f * 0.5f * (std::erf((fk + 0.5f) * a2) - std::erf((fk - 0.5f) * a2));
            }
            // Samples past the edge take the nearest edge pixel.
            const auto at = [&](const Plane& pl, int x, int y) {
                return pl[std::size_t(std::clamp(y, 0, f.hs - 1)) * std::size_t(f.ws)
                          + std::size_t(std::clamp(x, 0, f.ws - 1))];
            };
            // The kernels are applied separably: rows go into S1 and S2, overwriting their scratch
            // use, and columns follow in the next loop.
            for (int y = 0; y < f.hs; ++y)
                for (int x = 0; x < f.ws; ++x) {
                    float s1 = 0.0f, s2 = 0.0f;
                    for (int k = -5; k <= 5; ++k) {
                        s1 += k1[k + 5] * at(K, x + k, y);
                        s2 += k2[k + 5] * at(K, x + k, y);
                    }
                    S1[std::size_t(y) * std::size_t(f.ws) + std::size_t(x)] = s1;
                    S2[std::size_t(y) * std::size_t(f.ws) + std::size_t(x)] = s2;
                }
            for (int y = 0; y < f.hs; ++y)
                for (int x = 0; x < f.ws; ++x) {
                    float v1 = 0.0f, v2 = 0.0f;
                    for (int k = -5; k <= 5; ++k) {
                        v1 += k1[k + 5] * at(S1, x, y + k);
                        v2 += k2[k + 5] * at(S2, x, y + k);
                    }
                    // Below the lower bound the target stays 0 and above the upper bound it is
                    // 255; in between it rises as the square of the position t across the band.
                    const float ff = (v1 - v2) / (v1 + 0.25f);
                    float e = 0.0f;
                    if (ff >= 0.97545898f + 0.00011f) {
                        e = 255.0f;
                    } else if (ff > 0.97545898f - 0.000176f) {
                        const float t = (ff - 0.97545898f + 0.000176f) / (0.00011f + 0.000176f);
                        e = 255.0f * (t * t);
                    }
                    K[std::size_t(y) * std::size_t(f.ws) + std::size_t(x)] = e;
                }
        }
    }

    // "ffN"
    f.E = K;
    // Paper starts white, so the remaining tone 255 - E matches the paper-minus-target rule that
    // plainPaintStroke keeps.
    std::fill(f.P.begin(), f.P.end(), 255.0f);
    f.T.resize(nw);
    for (std::size_t i = 0; i < nw; ++i)
        f.T[i] = 255.0f - f.E[i];
    // At s other than 1, strokes are repeated, scaled, onto a separate frame-sized paper, and the
    // output reads that paper.
    if (f.s != 1.0f) {
        f.fullPaper.assign(m, 255.0f);
        f.O = &f.fullPaper;
    } else {
        f.O = &f.P;
    }
    if (p.colored) {
        f.C1.assign(m, 0.0f);
        f.C2.assign(m, 0.0f);
    }

    strokes(f, p, sampleStep.y, n);

    // "out"
    for (std::size_t i = 0; i < m; ++i) {
        unsigned char* d = destination + 4 * i;
        d[0] = source[4 * i];
        const float o = (*f.O)[i];
        if (!p.colored) {
            // Grey is truncated, so 254.9 gives 254.
            d[1] = d[2] = d[3] = static_cast<unsigned char>(truncToByte(o));
            continue;
        }
        // The inverse of the YUV split is rounded to bytes. Zero chroma gives the grey value
        // rounded.
        int r = roundToByte(o + 1.402f * f.C2[i]);
        int g = roundToByte(o - 0.34414f * f.C1[i] - 0.71414f * f.C2[i]);
        int b = roundToByte(o + 1.772f * f.C1[i]);
        if (p.saturation > 0.0f) {
            float hue, sat, val;
            rgbToHsv(r, g, b, &hue, &sat, &val);
            // For example, saturation 50 with a boost of 10 gives 50 + 50 * (10 * 0.0002 * 50) =
            // 55, held at 100.
            sat = std::min(100.0f, sat + (100.0f - sat) * (p.saturation * 0.0002f * sat));
            hsvToRgb(&r, &g, &b, hue, sat, val);
        }
        d[1] = static_cast<unsigned char>(r);
        d[2] = static_cast<unsigned char>(g);
        d[3] = static_cast<unsigned char>(b);
    }

    // "PP"
    if (!p.postProcessing)
        return;
    Plane channel[3], blur[3], scratch[9];
    for (int k = 0; k < 3; ++k) {
        channel[k].resize(m);
        blur[k].resize(m);
        for (int j = 0; j < 3; ++j)
            scratch[3 * k + j].resize(m);
        for (std::size_t i = 0; i < m; ++i)
            channel[k][i] = source[4 * i + 1 + std::size_t(k)];
        // Each source colour channel is blurred at radius postBlur into its own plane, with three
        // scratch planes each.
        FastSmartBluringMono(w, h, int(p.postBlur), p.blurSigma, channel[k].data(), blur[k].data(),
                             scratch[3 * k].data(), scratch[3 * k + 1].data(), scratch[3 * k + 2].data());
    }
    // Contrast 0.1 gives c = 12.75, lo = 12.75, hi = 242.25 and a gain of 255 / 229.5, about 1.11.
    const float c = 127.5f * p.postContrast, lo = c, hi = 255.0f - c, gain = 255.0f / (255.0f - 2.0f * c);
    // The table is read at 3 * i + k, one noise value per pixel and channel.
    const float* noise = p.postNoise > 0.0f ? NoiseTable::instance().ensure(3 * uint64_t(m)) : nullptr;
    for (std::size_t i = 0; i < m; ++i) {
        float q[3];
        for (int k = 0; k < 3; ++k) {
            float den = blur[k][i];
            if (noise)
                den = den + p.postNoise * noise[3 * i + std::size_t(k)];
            den = std::clamp(den, 0.0f, 255.0f);
            const float sk = source[4 * i + 1 + std::size_t(k)];
            // The source over its noisy blur gives, for example, 100 / 200 * 255 = 127.5. Where
            // the blur is not above the source, including a blur of 0, q is white and no division
            // happens.
            q[k] = den > sk ? sk / den * 255.0f : 255.0f;
        }
        const float tone = (q[0] + q[1] + q[2]) / 3.0f;
        float x[3];
        for (int k = 0; k < 3; ++k)
            x[k] = std::clamp(tone * float(destination[4 * i + 1 + std::size_t(k)]) / 255.0f, 0.0f, 255.0f);
        for (int k = 0; k < 3; ++k) {
            // The middle value is kept: 127.5 maps to (127.5 - 12.75) * 1.11 = 127.5, while values
            // at or beyond lo or hi become 0 or 255.
            int out = x[k] - lo <= 0.0f ? 0 : x[k] >= hi ? 255 : trunc((x[k] - lo) * gain);
            destination[4 * i + 1 + std::size_t(k)] = static_cast<unsigned char>(std::clamp(out, 0, 255));
        }
    }
}

} // namespace Norvo::Test
