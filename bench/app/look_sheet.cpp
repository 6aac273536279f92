// Contact sheets and measures of the built-in looks of either style: the
// pictures drawn with every preset ("Default" first) at several frame sizes,
// one labelled tile each, through the style's render job as the plug-in
// asks for a frame (the record of the frame's size class), and tables of
// what each look measures.
//
//   look_sheet --style classic|artistic [--image PATH]... [--sizes 720,1920,2560x1600]
//              [--only TEXT]... [--columns N] [--tile WIDTH] [--crop X,Y,W,H] [--out PREFIX]
//
// --image may be given several times: every measure is then the mean over
// the pictures. A size is WxH, or a width alone, which keeps each picture's
// aspect. The pictures are scaled to each size (scale real photographs down,
// not up: an enlarged picture is softer than real footage). --crop cuts each
// drawing to a part of the frame (fractions of its size) to show the
// strokes; --only keeps the presets whose name contains TEXT, or any of the
// TEXTs when it is given several times (and "Default"). Writes PREFIX-SIZE.png per size (PREFIX-NAME-SIZE.png per
// picture and size when there are several pictures), PREFIX-quarter-SIZE.txt
// per size, the matrix of differences, and PREFIX.txt, the table:
//   tone      mean luma of the drawing (0 black .. 255 white), per size, and
//             its spread over the sizes (one tone across sizes: small)
//   dark      share of pixels below 96, white: above 224
//   texture   mean luma step between neighbouring pixels (stroke contrast)
//   sat       mean HSV saturation (colour looks)
//   nearest   the look whose drawing at the largest size is closest, and the
//             distance (the RMS of 32 x 20 block means of the luma, the
//             texture, the saturation in hundredths and the directions of
//             the strokes, together): no two looks alike means no small
//             distance.
//   closest   per size, the smallest quarter difference to another look
//             (the B&W and Color variants of one look count as one look)
//             and, at the largest size, that look.
//   ms        per size, the mean time of the render job (the drawing and
//             its reply, in this process, on every core: noisy on a busy
//             machine).
// The quarter difference of two drawings is the mean absolute difference of
// their luma after both are reduced to a quarter of the size (4 x 4 pixel
// means): the same look drawn twice scores a few levels, a drawing against
// itself moved by one pixel somewhat more. Both tables are printed too.
// Measures at the largest size come first in the table (tone and spread at
// every size). Runs offscreen.

#include "app/artistic/artistic_params.h"
#include "app/artistic/render_job.h"
#include "app/classic/classic_params.h"
#include "app/classic/render_job.h"
#include "app/params/size_class.h"
#include "bridge/message.h"
#include "tools/pictures/argb_frame.h"
#include "tests/support/param_texts.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Norvo;

// What the sheet needs of a style: its presets and its render job.
struct Style {
    std::vector<std::string> names;
    std::function<std::string(std::size_t preset, int record)> valuesText;
    std::function<Render::RenderReply(const std::vector<char>&)> render;
};

Style classicStyle()
{
    Style s;
    for (const auto& p : Classic::classicParams().presetList())
        s.names.push_back(p.name);
    s.valuesText = [](std::size_t preset, int record) {
        const auto& values = Classic::classicParams().presetList()[preset].records[std::size_t(record)];
        return Test::valuesText(Classic::classicSlots(), values, Classic::kPresetParamId, int(preset) + 2);
    };
    s.render = [](const std::vector<char>& request) { return Classic::renderReply(request); };
    return s;
}

Style artisticStyle()
{
    Style s;
    for (const auto& p : Artistic::artisticParams().presetList())
        s.names.push_back(p.name);
    s.valuesText = [](std::size_t preset, int record) {
        const auto& values = Artistic::artisticParams().presetList()[preset].records[std::size_t(record)];
        return Test::valuesText(Artistic::artisticSlots(), values, Artistic::kPresetParamId, int(preset) + 2);
    };
    s.render = [](const std::vector<char>& request) { return Artistic::renderReply(request); };
    return s;
}

struct Options {
    std::string style = "classic";
    std::vector<std::string> images;
    std::vector<std::pair<int, int>> sizes; // a height of 0 keeps each picture's aspect
    std::vector<std::string> only;
    int columns = 6;
    int tile = 320;
    QRectF crop{0, 0, 1, 1};
    std::string out = "looks";
};

struct Measure {
    double tone = 0, dark = 0, white = 0, texture = 0, sat = 0;
    double ms = 0; // the render job's time
    std::vector<double> blocks; // 32 x 20 block means of the luma
    double orientation[8] = {}; // the luma gradients' directions (mod 180 degrees), weighted by their size
};

Measure measure(const unsigned char* px, int w, int h)
{
    Measure m;
    std::vector<double> luma(std::size_t(w) * h);
    for (std::size_t i = 0; i < luma.size(); ++i) {
        const unsigned char* p = px + 4 * i;
        luma[i] = 0.299 * p[1] + 0.587 * p[2] + 0.114 * p[3];
        const int mx = std::max({p[1], p[2], p[3]}), mn = std::min({p[1], p[2], p[3]});
        m.sat += mx > 0 ? double(mx - mn) / mx : 0.0;
        m.tone += luma[i];
        m.dark += luma[i] < 96;
        m.white += luma[i] > 224;
    }
    double steps = 0, weights = 0;
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const double c = luma[std::size_t(y) * w + x];
            const double gx = luma[std::size_t(y) * w + x + 1] - c, gy = luma[std::size_t(y + 1) * w + x] - c;
            steps += std::abs(gx) + std::abs(gy);
            const double size = std::hypot(gx, gy);
            double angle = std::atan2(gy, gx);
            if (angle < 0)
                angle += M_PI;
            m.orientation[std::min(7, int(angle / M_PI * 8))] += size;
            weights += size;
        }
    for (double& o : m.orientation)
        o /= std::max(weights, 1e-9);
    const double n = double(w) * h;
    m.tone /= n;
    m.dark /= n;
    m.white /= n;
    m.sat /= n;
    m.texture = steps / (2.0 * std::max(1, (w - 1) * (h - 1)));
    const int bx = 32, by = 20;
    m.blocks.assign(bx * by, 0.0);
    std::vector<int> counts(bx * by, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int b = (y * by / h) * bx + x * bx / w;
            m.blocks[b] += luma[std::size_t(y) * w + x];
            ++counts[b];
        }
    for (int b = 0; b < bx * by; ++b)
        m.blocks[b] /= std::max(1, counts[b]);
    return m;
}

// How far two drawings are apart: the RMS of their block means, their
// texture, their saturation (in hundredths) and the directions of their
// strokes (half the L1 distance of the direction shares, in hundredths)
// taken together.
double distance(const Measure& a, const Measure& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.blocks.size(); ++i)
        sum += (a.blocks[i] - b.blocks[i]) * (a.blocks[i] - b.blocks[i]);
    double turn = 0;
    for (int k = 0; k < 8; ++k)
        turn += std::abs(a.orientation[k] - b.orientation[k]);
    const double texture = a.texture - b.texture, sat = 100.0 * (a.sat - b.sat), direction = 50.0 * turn;
    return std::sqrt(sum / double(a.blocks.size()) + texture * texture + sat * sat + direction * direction);
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--style")
            o.style = value;
        else if (key == "--image")
            o.images.push_back(value);
        else if (key == "--sizes") {
            for (std::size_t at = 0; at <= value.size();) {
                const std::size_t comma = value.find(',', at);
                int w = 0, h = 0;
                if (std::sscanf(value.substr(at, comma - at).c_str(), "%dx%d", &w, &h) < 1 || w < 1 || h < 0) {
                    std::fprintf(stderr, "bad size in %s\n", value.c_str());
                    return false;
                }
                o.sizes.emplace_back(w, h);
                if (comma == std::string::npos)
                    break;
                at = comma + 1;
            }
        } else if (key == "--only")
            o.only.push_back(value);
        else if (key == "--columns")
            o.columns = std::max(1, std::atoi(value.c_str()));
        else if (key == "--tile")
            o.tile = std::max(64, std::atoi(value.c_str()));
        else if (key == "--crop") {
            double c[4] = {0, 0, 1, 1};
            std::sscanf(value.c_str(), "%lf,%lf,%lf,%lf", &c[0], &c[1], &c[2], &c[3]);
            o.crop = QRectF(c[0], c[1], c[2], c[3]);
        } else if (key == "--out")
            o.out = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return false;
        }
    }
    return o.style == "classic" || o.style == "artistic";
}

// The drawing's luma reduced to a quarter of its size (means of 4 x 4 pixels).
std::vector<float> quarterLuma(const unsigned char* px, int w, int h)
{
    const int qw = w / 4, qh = h / 4;
    std::vector<float> q(std::size_t(qw) * qh, 0.0f);
    for (int y = 0; y < qh * 4; ++y)
        for (int x = 0; x < qw * 4; ++x) {
            const unsigned char* p = px + 4 * (std::size_t(y) * w + x);
            q[std::size_t(y / 4) * qw + x / 4] += float(0.299 * p[1] + 0.587 * p[2] + 0.114 * p[3]) / 16.0f;
        }
    return q;
}

double meanDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(double(a[i]) - double(b[i]));
    return a.empty() ? 0.0 : sum / double(a.size());
}

// The look a preset draws: its name without the variant in brackets, so
// that "X [B&W]" and "X [Color]" are one look.
std::string lookOf(const std::string& name)
{
    return name.substr(0, name.rfind(" ["));
}

std::string sizeLabel(const std::pair<int, int>& size)
{
    return size.second > 0 ? std::to_string(size.first) + "x" + std::to_string(size.second)
                           : std::to_string(size.first);
}

std::string pictureName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.substr(0, file.find('.'));
}

// The sums over the pictures at one size: the measures, the distances of
// the looks, and the quarter differences of every pair.
struct SizeSums {
    std::vector<Measure> measures;          // fields summed, blocks unused
    std::vector<std::vector<double>> near;  // distance() summed
    std::vector<std::vector<double>> quarter;
    int pictures = 0;
};

void addMeasure(Measure& sum, const Measure& m)
{
    sum.tone += m.tone;
    sum.dark += m.dark;
    sum.white += m.white;
    sum.texture += m.texture;
    sum.sat += m.sat;
    sum.ms += m.ms;
}

} // namespace

int main(int argc, char** argv)
{
    // Read before the application is made: it takes "--style" for itself.
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: look_sheet --style classic|artistic [options]; see the source\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const Style style = o.style == "classic" ? classicStyle() : artisticStyle();
    std::vector<std::size_t> presets;
    for (std::size_t i = 0; i < style.names.size(); ++i)
        if (presets.empty() || o.only.empty() ||
            std::any_of(o.only.begin(), o.only.end(),
                        [&](const std::string& text) { return style.names[i].find(text) != std::string::npos; }))
            presets.push_back(i);
    if (o.images.empty())
        o.images.push_back(LINECAST_SAMPLE_PICTURE);
    if (o.sizes.empty())
        o.sizes = {{Pictures::loadArgbFrame(o.images.front()).width, 0}};
    const std::size_t looks = presets.size();

    std::vector<SizeSums> sums(o.sizes.size());
    for (std::size_t s = 0; s < o.sizes.size(); ++s) {
        SizeSums& sum = sums[s];
        sum.measures.assign(looks, Measure{});
        sum.near.assign(looks, std::vector<double>(looks, 0.0));
        sum.quarter.assign(looks, std::vector<double>(looks, 0.0));
        for (const std::string& image : o.images) {
            const Pictures::ArgbFrame original = Pictures::loadArgbFrame(image);
            const int w = o.sizes[s].first;
            const int h = o.sizes[s].second > 0
                              ? o.sizes[s].second
                              : std::max(1, int(std::lround(double(w) * original.height / original.width)));
            const Pictures::ArgbFrame source = Pictures::loadArgbFrame(image, w, h);
            const int record = Params::presetRecordIndex(Params::sizeClass(w, h));
            const QRect part(int(o.crop.x() * w), int(o.crop.y() * h), std::max(1, int(o.crop.width() * w)),
                             std::max(1, int(o.crop.height() * h)));
            const int tileHeight = o.tile * part.height() / part.width();
            const int label = 22;
            const int gridRows = (int(looks) + o.columns - 1) / o.columns;
            QImage sheet(o.columns * o.tile, gridRows * (tileHeight + label), QImage::Format_RGB32);
            sheet.fill(Qt::white);
            QPainter painter(&sheet);
            QFont font("DejaVu Sans");
            font.setPixelSize(13);
            painter.setFont(font);
            std::vector<Measure> measures;
            std::vector<std::vector<float>> quarters;
            for (std::size_t i = 0; i < looks; ++i) {
                VRPC::RenderHeader header;
                header.width = w;
                header.height = h;
                const auto request = VRPC::makeRenderRequest(header, style.valuesText(presets[i], record),
                                                             reinterpret_cast<const char*>(source.data()),
                                                             source.pixels.size());
                const auto start = std::chrono::steady_clock::now();
                const auto reply = style.render(request);
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                if (reply.status() != VRPC::RenderOk) {
                    std::fprintf(stderr, "%s at %dx%d: status %d\n", style.names[presets[i]].c_str(), w, h,
                                 reply.status());
                    return 1;
                }
                const auto* drawn = reinterpret_cast<const unsigned char*>(reply.data() + VRPC::kRenderReplyHeadSize);
                measures.push_back(measure(drawn, w, h));
                measures.back().ms = took.count();
                quarters.push_back(quarterLuma(drawn, w, h));
                const QImage tileImage = Pictures::imageFromArgb(drawn, w, h, source.rowBytes())
                                             .copy(part)
                                             .scaled(o.tile, tileHeight, Qt::IgnoreAspectRatio,
                                                     Qt::SmoothTransformation);
                const int x = int(i) % o.columns * o.tile, y = int(i) / o.columns * (tileHeight + label);
                painter.drawImage(x, y + label, tileImage);
                painter.setPen(Qt::black);
                painter.drawText(QRect(x + 4, y, o.tile - 8, label), Qt::AlignVCenter | Qt::AlignLeft,
                                 QString::fromStdString(style.names[presets[i]]));
                std::fprintf(stderr, ".");
            }
            painter.end();
            const std::string path = o.out + (o.images.size() > 1 ? "-" + pictureName(image) : std::string()) + "-" +
                                     std::to_string(w) + "x" + std::to_string(h) + ".png";
            sheet.save(QString::fromStdString(path));
            std::fprintf(stderr, " %s (record %d)\n", path.c_str(), record);
            for (std::size_t i = 0; i < looks; ++i) {
                addMeasure(sum.measures[i], measures[i]);
                for (std::size_t j = 0; j < looks; ++j) {
                    sum.near[i][j] += distance(measures[i], measures[j]);
                    sum.quarter[i][j] += meanDifference(quarters[i], quarters[j]);
                }
            }
            ++sum.pictures;
        }
        const double n = sum.pictures;
        for (std::size_t i = 0; i < looks; ++i) {
            Measure& m = sum.measures[i];
            m.tone /= n;
            m.dark /= n;
            m.white /= n;
            m.texture /= n;
            m.sat /= n;
            m.ms /= n;
            for (std::size_t j = 0; j < looks; ++j) {
                sum.near[i][j] /= n;
                sum.quarter[i][j] /= n;
            }
        }
    }

    // The matrices of quarter differences, one per size; rows and columns
    // by number, the names in the rows.
    for (std::size_t s = 0; s < o.sizes.size(); ++s) {
        std::string text = "quarter differences at " + sizeLabel(o.sizes[s]) + "\n   ";
        char cell[64];
        for (std::size_t j = 0; j < looks; ++j) {
            std::snprintf(cell, sizeof cell, "%6zu", j);
            text += cell;
        }
        text += "\n";
        for (std::size_t i = 0; i < looks; ++i) {
            std::snprintf(cell, sizeof cell, "%3zu", i);
            text += cell;
            for (std::size_t j = 0; j < looks; ++j) {
                std::snprintf(cell, sizeof cell, "%6.1f", sums[s].quarter[i][j]);
                text += cell;
            }
            text += "  " + style.names[presets[i]] + "\n";
        }
        std::ofstream(o.out + "-quarter-" + sizeLabel(o.sizes[s]) + ".txt") << text;
        std::printf("%s\n", text.c_str());
    }

    std::string table = "look";
    for (const auto& size : o.sizes)
        table += "\ttone " + sizeLabel(size);
    table += "\tspread\tdark\twhite\ttexture\tsat\tnearest\tdistance";
    for (const auto& size : o.sizes)
        table += "\tclosest " + sizeLabel(size);
    table += "\tclosest look";
    for (const auto& size : o.sizes)
        table += "\tms " + sizeLabel(size);
    table += "\n";
    const std::size_t last = o.sizes.size() - 1;
    for (std::size_t i = 0; i < looks; ++i) {
        char cell[256];
        double lo = 1e9, hi = -1e9;
        table += style.names[presets[i]];
        for (std::size_t s = 0; s < o.sizes.size(); ++s) {
            const double t = sums[s].measures[i].tone;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
            std::snprintf(cell, sizeof cell, "\t%.1f", t);
            table += cell;
        }
        const Measure& m = sums[last].measures[i];
        std::size_t nearest = i;
        double best = 1e9;
        for (std::size_t j = 0; j < looks; ++j)
            if (j != i && sums[last].near[i][j] < best) {
                best = sums[last].near[i][j];
                nearest = j;
            }
        std::snprintf(cell, sizeof cell, "\t%.1f\t%.2f\t%.2f\t%.1f\t%.2f\t%s\t%.1f", hi - lo, m.dark, m.white,
                      m.texture, m.sat, style.names[presets[nearest]].c_str(), best);
        table += cell;
        std::size_t closest = i;
        for (std::size_t s = 0; s < o.sizes.size(); ++s) {
            double lowest = -1;
            for (std::size_t j = 0; j < looks; ++j)
                if (lookOf(style.names[presets[j]]) != lookOf(style.names[presets[i]]) &&
                    (lowest < 0 || sums[s].quarter[i][j] < lowest)) {
                    lowest = sums[s].quarter[i][j];
                    if (s == last)
                        closest = j;
                }
            std::snprintf(cell, sizeof cell, "\t%.1f", std::max(lowest, 0.0));
            table += cell;
        }
        table += "\t" + style.names[presets[closest]];
        for (std::size_t s = 0; s < o.sizes.size(); ++s) {
            std::snprintf(cell, sizeof cell, "\t%.0f", sums[s].measures[i].ms);
            table += cell;
        }
        table += "\n";
    }
    std::ofstream(o.out + ".txt") << table;
    std::printf("%s%s.txt written\n", table.c_str(), o.out.c_str());
    return 0;
}
