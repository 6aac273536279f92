// A contact sheet of the artistic style: the sample picture drawn with every
// built-in preset ("Default" first), one labelled tile each, in one image.
//
//   artistic_contact_sheet [--class SD|HD|4K] [--only TEXT] [--columns N]
//                          [--tile WIDTH] [--crop X,Y,W,H] [--image PATH]
//                          [--out FILE]
//
// --class picks the frame size and with it the preset record: SD draws the
// picture at its own size (600 x 400 for the sample), HD scales it to 1080
// rows, 4K to 2160 rows (aspect kept). Each drawing is scaled down to the
// tile width; --crop first cuts each drawing to a part of the frame, given
// as fractions of its size, to show the strokes. --only keeps the presets whose name contains TEXT (and
// "Default"). Runs offscreen; writes artistic_contact_sheet.png by default.

#include "app/artistic/artistic_params.h"
#include "app/artistic/render_job.h"
#include "engine/artistic/filter_artistic.h"
#include "tools/pictures/argb_frame.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QRectF>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Options {
    int sizeClass = 1;
    std::string only;
    int columns = 4;
    int tile = 480;
    QRectF crop{0, 0, 1, 1};
    std::string image = LINECAST_SAMPLE_PICTURE;
    std::string out = "artistic_contact_sheet.png";
};

int sizeClassOf(const std::string& name)
{
    if (name == "4K")
        return 0;
    if (name == "HD")
        return 1;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--class")
            o.sizeClass = sizeClassOf(value);
        else if (key == "--only")
            o.only = value;
        else if (key == "--columns")
            o.columns = std::max(1, std::atoi(value.c_str()));
        else if (key == "--tile")
            o.tile = std::max(64, std::atoi(value.c_str()));
        else if (key == "--crop") {
            double c[4] = {0, 0, 1, 1};
            std::sscanf(value.c_str(), "%lf,%lf,%lf,%lf", &c[0], &c[1], &c[2], &c[3]);
            o.crop = QRectF(c[0], c[1], c[2], c[3]);
        } else if (key == "--image")
            o.image = value;
        else if (key == "--out")
            o.out = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }

    Norvo::Pictures::ArgbFrame source = Norvo::Pictures::loadArgbFrame(o.image);
    const int rows = o.sizeClass == 0 ? 2160 : o.sizeClass == 1 ? 1080 : source.height;
    if (rows != source.height)
        source = Norvo::Pictures::loadArgbFrame(o.image, source.width * rows / source.height, rows);
    std::vector<unsigned char> drawn(source.pixels.size());

    std::vector<const Norvo::Artistic::ArtisticPreset*> presets;
    for (const auto& preset : Norvo::Artistic::presetList())
        if (presets.empty() || o.only.empty() || preset.name.find(o.only) != std::string::npos)
            presets.push_back(&preset);

    const QRect part(int(o.crop.x() * source.width), int(o.crop.y() * source.height),
                     std::max(1, int(o.crop.width() * source.width)),
                     std::max(1, int(o.crop.height() * source.height)));
    const int tileHeight = o.tile * part.height() / part.width();
    const int label = 26;
    const int gridRows = (int(presets.size()) + o.columns - 1) / o.columns;
    QImage sheet(o.columns * o.tile, gridRows * (tileHeight + label), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(15);
    painter.setFont(font);

    Norvo::Detail::SampledFrame frame;
    frame.width = source.width;
    frame.height = source.height;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const auto& preset = *presets[i];
        const auto params = Norvo::makeArtisticParamsCalc(preset.records[o.sizeClass], frame);
        const auto start = std::chrono::steady_clock::now();
        Norvo::FilterArtistic({source.width, source.height}, source.data(), source.rowBytes(),
                              drawn.data(), source.rowBytes(), 0, params, nullptr);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-32s %6.0f ms\n", preset.name.c_str(), ms);
        std::fflush(stdout);

        const QImage picture = Norvo::Pictures::imageFromArgb(drawn.data(), source.width, source.height, source.rowBytes())
                                   .copy(part)
                                   .scaled(o.tile, tileHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int x = int(i) % o.columns * o.tile;
        const int y = int(i) / o.columns * (tileHeight + label);
        painter.drawImage(x, y + label, picture);
        painter.setPen(Qt::black);
        painter.drawText(QRect(x + 6, y, o.tile - 12, label), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromStdString(preset.name));
    }
    painter.end();
    if (!sheet.save(QString::fromStdString(o.out))) {
        std::fprintf(stderr, "cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("%s: %zu presets, record %d, frames %dx%d\n", o.out.c_str(), presets.size(), o.sizeClass,
                source.width, source.height);
    return 0;
}
