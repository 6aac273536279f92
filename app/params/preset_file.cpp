/*
 * Reads a preset file with one streaming XML reader. readPresetFile scans for each "Preset" start
 * element, takes its name and size variant, then passes the same reader to readPresetBody, which
 * consumes "Param" elements up to the next "Preset" end tag. Because both functions advance one
 * reader, the outer loop resumes right after the preset just read.
 */
#include "app/params/preset_file.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtGlobal>

namespace Norvo::Params {

namespace {

// Maps the variant to a record index: "4K" gives 0 and "HD" gives 1. Any other text, an absent
// attribute included, gives 2.
int recordOfVariant(const QStringRef& variant)
{
    if (variant == QLatin1String("HD"))
        return 1;
    if (variant == QLatin1String("4K"))
        return 0;
    return 2;
}

// Reads the "Param" elements up to the end of the current "Preset".
void readPresetBody(QXmlStreamReader& xml, PresetElement& preset)
{
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Only reaching this end tag marks the preset complete. If the document ends or breaks
        // first, the loop exits with complete still false.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("Preset")) {
            preset.complete = true;
            return;
        }
        if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Param"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (!attributes.hasAttribute(QLatin1String("Value")))
            continue;
        // A missing or non-numeric "Id" becomes 0 through toInt().
        preset.values.emplace_back(attributes.value(QLatin1String("Id")).toInt(),
                                   attributes.value(QLatin1String("Value")).toString().toStdString());
    }
}

} // namespace

std::vector<PresetElement> readPresetFile(const std::string& path)
{
    std::vector<PresetElement> presets;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return presets;

    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Preset"))
            continue;
        PresetElement preset;
        const QXmlStreamAttributes attributes = xml.attributes();
        preset.name = attributes.value(QLatin1String("Name")).toString().toStdString();
        preset.record = recordOfVariant(attributes.value(QLatin1String("P")));
        readPresetBody(xml, preset);
        presets.push_back(std::move(preset));
    }
    if (xml.hasError())
        qCritical("load_presets() - QXmlStreamReader return error: %s\n", qUtf8Printable(xml.errorString()));
    return presets;
}

} // namespace Norvo::Params
