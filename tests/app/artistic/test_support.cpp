#include "test_support.h"

#include "app/artistic/artistic_params.h"
#include "bridge/log.h"

#include <fstream>
#include <sstream>

namespace Norvo::Artistic::Support {

std::string valuesText(const ArtisticParamValues& values, int presetChoice)
{
    VRPC::ParamTree tree;
    VRPC::ParamTree choice;
    choice.put("id", kPresetParamId);
    choice.put("value", presetChoice);
    tree.push_back({"param", choice});
    for (const auto& slot : artisticSlots()) {
        VRPC::ParamTree row;
        row.put("id", slot.id);
        if (slot.flag)
            row.put("value", values.*slot.flag);
        else
            row.put("value", values.*slot.number);
        tree.push_back({"param", row});
    }
    return VRPC::serialize(tree);
}

BridgeLogCapture::BridgeLogCapture() : path_(dir_.filePath("bridge.log").toStdString())
{
    VRPC::setLogPaths(path_, "");
}

BridgeLogCapture::~BridgeLogCapture() { VRPC::setLogPaths("", ""); }

std::string BridgeLogCapture::text() const { return readFile(path_); }

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace Norvo::Artistic::Support
