#pragma once
// Helpers shared by the artistic parameter tests.

#include "app/artistic/artistic_values.h"

#include <QTemporaryDir>

#include <string>

namespace Norvo::Artistic::Support {

// A values text holding every parameter of the record and the preset choice.
std::string valuesText(const ArtisticParamValues& values, int presetChoice);

// Points the bridge's log at a fresh file for the life of the object.
class BridgeLogCapture {
public:
    BridgeLogCapture();
    ~BridgeLogCapture();
    std::string text() const;

private:
    QTemporaryDir dir_;
    std::string path_;
};

std::string readFile(const std::string& path);

} // namespace Norvo::Artistic::Support
