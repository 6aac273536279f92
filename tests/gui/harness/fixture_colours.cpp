/*
 * Builds the colour-coded fixture palettes and decodes a probed colour back to the role it codes;
 * each decoder accepts only opaque colours carrying the fixed channels of its scheme. It also
 * writes solid picture squares and reads a pixmap's middle pixel, for tests that compare against
 * folderColour.
 */
#include "fixture_colours.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

namespace Norvo::GuiTest {
namespace {

constexpr QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Disabled, QPalette::Inactive};

struct FolderColour {
    const char* style;
    QRgb colour;
};

// Kept in step with tests/gui/fixtures/fixtures.cmake.
constexpr FolderColour folderColours[] = {
    {"NorvoStyle", 0xffc80000},       {"DarkStyle", 0xff00c800},        {"MidStyle", 0xff0000c8},
    {"ModernStyle", 0xffc8c800},      {"ModernGray", 0xff00c8c8},       {"ModernDarkShadow", 0xffc800c8},
    {"ModernLightShadow", 0xff643200}, {"ModernMidShadow", 0xff006432},
};

} // namespace

QRgb standardCode(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    // Group index 1 with role 3 gives (40, 96, 200); standardRoleOfCode inverts the red channel.
    return qRgb(16 + 8 * static_cast<int>(role), 32 + 64 * static_cast<int>(group), 200);
}

QRgb extendedCode(int role) { return qRgb(role, 240, 17); }

QPalette fixturePalette()
{
    QPalette palette;
    for (QPalette::ColorGroup group : groups)
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            if (role != QPalette::NoRole)
                palette.setColor(group, QPalette::ColorRole(role), standardCode(group, QPalette::ColorRole(role)));
    return palette;
}

Style::ExtendedColorTable fixtureExtendedTable()
{
    Style::ExtendedColorTable table;
    // Starts at 1, leaving index 0 as the table was constructed.
    for (int role = 1; role < Style::extendedRoleCount; ++role)
        table[role] = extendedCode(role);
    return table;
}

int extendedRoleOfCode(QRgb colour)
{
    const int role = qRed(colour);
    // Red carries the role, so (7, 240, 17) decodes to 7; red 0 or a role past the table gives -1.
    return qAlpha(colour) == 255 && qGreen(colour) == 240 && qBlue(colour) == 17 && role > 0
                   && role < Style::extendedRoleCount
               ? role
               : -1;
}

int standardRoleOfCode(QRgb colour)
{
    // Red below 16 can pass the modulo test, as red 8 gives (8 - 16) % 8 == 0, but it then yields
    // role -1, which the range check rejects.
    if (qAlpha(colour) != 255 || qBlue(colour) != 200 || (qRed(colour) - 16) % 8 != 0 || (qGreen(colour) - 32) % 64 != 0)
        return -1;
    const int role = (qRed(colour) - 16) / 8;
    return role >= 0 && role < QPalette::NColorRoles ? role : -1;
}

QRgb folderColour(const QString& styleName)
{
    for (const auto& entry : folderColours)
        if (styleName == QLatin1String(entry.style))
            return entry.colour;
    // Unknown style names give 0, a fully transparent black.
    return 0;
}

void writeSvgSquare(const QString& path, QRgb colour, int side)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Only the RGB part goes into the fill, padded to six hex digits, so alpha is dropped.
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\">"
                              "<rect width=\"%1\" height=\"%1\" fill=\"#%2\"/></svg>\n")
                   .arg(side)
                   .arg(colour & 0xffffff, 6, 16, QLatin1Char('0'))
                   .toUtf8());
}

void writePngSquare(const QString& path, QRgb colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(path, "PNG");
}

QRgb centreColour(const QPixmap& pixmap)
{
    // Converted so pixel() returns ARGB; for an 8-pixel square the centre is (4, 4).
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace Norvo::GuiTest
