// Contact sheets and measures of the built-in looks of either style: a
// picture drawn with every preset ("Default" first) at several frame sizes,
// one labelled tile each, through the style's render job as the plug-in
// asks for a frame (the record of the frame's size class), and a table of
// what each look measures.
//
//   look_sheet --style classic|artistic [--image PATH] [--sizes 720x450,1920x1200,2560x1600]
//              [--only TEXT] [--columns N] [--tile WIDTH] [--crop X,Y,W,H] [--out PREFIX]
//
// The picture is scaled to each size (scale real photographs down, not up:
// an enlarged picture is softer than real footage). --crop cuts each drawing
// to a part of the frame (fractions of its size) to show the strokes; --only
// keeps the presets whose name contains TEXT (and "Default"). Writes
// PREFIX-WxH.png per size and PREFIX.txt, the table:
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
// Runs offscreen.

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
    for (const auto& p : Classic::presetList())
        s.names.push_back(p.name);
    s.valuesText = [](std::size_t preset, int record) {
        return Test::valuesText(Classic::classicSlots(), Classic::presetList()[preset].records[std::size_t(record)],
                                Classic::kPresetParamId, int(preset) + 2);
    };
    s.render = &Classic::renderReply;
    return s;
}

Style artisticStyle()
{
    Style s;
    for (const auto& p : Artistic::presetList())
        s.names.push_back(p.name);
    s.valuesText = [](std::size_t preset, int record) {
        return Test::valuesText(Artistic::artisticSlots(), Artistic::presetList()[preset].records[std::size_t(record)],
                                Artistic::kPresetParamId, int(preset) + 2);
    };
    s.render = &Artistic::renderReply;
    return s;
}

struct Options {
    std::string style = "classic";
    std::string image = LINECAST_SAMPLE_PICTURE;
    std::vector<std::pair<int, int>> sizes;
    std::string only;
    int columns = 6;
    int tile = 320;
    QRectF crop{0, 0, 1, 1};
    std::string out = "looks";
};

struct Measure {
    double tone = 0, dark = 0, white = 0, texture = 0, sat = 0;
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
            o.image = value;
        else if (key == "--sizes") {
            for (std::size_t at = 0; at <= value.size();) {
                const std::size_t comma = value.find(',', at);
                int w = 0, h = 0;
                std::sscanf(value.substr(at, comma - at).c_str(), "%dx%d", &w, &h);
                o.sizes.emplace_back(w, h);
                if (comma == std::string::npos)
                    break;
                at = comma + 1;
            }
        } else if (key == "--only")
            o.only = value;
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: look_sheet --style classic|artistic [options]; see the source\n");
        return 2;
    }
    const Style style = o.style == "classic" ? classicStyle() : artisticStyle();
    std::vector<std::size_t> presets;
    for (std::size_t i = 0; i < style.names.size(); ++i)
        if (presets.empty() || o.only.empty() || style.names[i].find(o.only) != std::string::npos)
            presets.push_back(i);
    const Pictures::ArgbFrame picture = Pictures::loadArgbFrame(o.image);
    if (o.sizes.empty())
        o.sizes = {{picture.width, picture.height}};

    // measures[size][look]
    std::vector<std::vector<Measure>> measures(o.sizes.size());
    for (std::size_t s = 0; s < o.sizes.size(); ++s) {
        const auto [w, h] = o.sizes[s];
        const Pictures::ArgbFrame source = Pictures::loadArgbFrame(o.image, w, h);
        const int record = Params::presetRecordIndex(Params::sizeClass(w, h));
        const QRect part(int(o.crop.x() * w), int(o.crop.y() * h), std::max(1, int(o.crop.width() * w)),
                         std::max(1, int(o.crop.height() * h)));
        const int tileHeight = o.tile * part.height() / part.width();
        const int label = 22;
        const int gridRows = (int(presets.size()) + o.columns - 1) / o.columns;
        QImage sheet(o.columns * o.tile, gridRows * (tileHeight + label), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        QFont font("DejaVu Sans");
        font.setPixelSize(13);
        painter.setFont(font);
        for (std::size_t i = 0; i < presets.size(); ++i) {
            VRPC::RenderHeader header;
            header.width = w;
            header.height = h;
            const auto reply = style.render(VRPC::makeRenderRequest(
                header, style.valuesText(presets[i], record), reinterpret_cast<const char*>(source.data()),
                source.pixels.size()));
            if (reply.status() != VRPC::RenderOk) {
                std::fprintf(stderr, "%s at %dx%d: status %d\n", style.names[presets[i]].c_str(), w, h, reply.status());
                return 1;
            }
            const auto* drawn = reinterpret_cast<const unsigned char*>(reply.data() + VRPC::kRenderReplyHeadSize);
            measures[s].push_back(measure(drawn, w, h));
            const QImage tileImage = Pictures::imageFromArgb(drawn, w, h, source.rowBytes())
                                         .copy(part)
                                         .scaled(o.tile, tileHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const int x = int(i) % o.columns * o.tile, y = int(i) / o.columns * (tileHeight + label);
            painter.drawImage(x, y + label, tileImage);
            painter.setPen(Qt::black);
            painter.drawText(QRect(x + 4, y, o.tile - 8, label), Qt::AlignVCenter | Qt::AlignLeft,
                             QString::fromStdString(style.names[presets[i]]));
            std::fprintf(stderr, ".");
        }
        painter.end();
        const std::string path = o.out + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        sheet.save(QString::fromStdString(path));
        std::fprintf(stderr, " %s (record %d)\n", path.c_str(), record);
    }

    std::ofstream table(o.out + ".txt");
    const std::size_t last = o.sizes.size() - 1;
    table << "look";
    for (const auto& [w, h] : o.sizes)
        table << "\ttone " << w << "x" << h;
    table << "\tspread\tdark\twhite\ttexture\tsat\tnearest\tdistance\n";
    for (std::size_t i = 0; i < presets.size(); ++i) {
        double lo = 1e9, hi = -1e9;
        table << style.names[presets[i]];
        for (std::size_t s = 0; s < o.sizes.size(); ++s) {
            const double t = measures[s][i].tone;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
            table << "\t" << std::lround(t * 10) / 10.0;
        }
        const Measure& m = measures[last][i];
        std::size_t nearest = i;
        double best = 1e9;
        for (std::size_t j = 0; j < presets.size(); ++j)
            if (j != i && distance(m, measures[last][j]) < best) {
                best = distance(m, measures[last][j]);
                nearest = j;
            }
        char line[256];
        std::snprintf(line, sizeof line, "\t%.1f\t%.2f\t%.2f\t%.1f\t%.2f\t%s\t%.1f\n", hi - lo, m.dark, m.white,
                      m.texture, m.sat, style.names[presets[nearest]].c_str(), best);
        table << line;
    }
    std::printf("%s.txt written\n", o.out.c_str());
    return 0;
}
