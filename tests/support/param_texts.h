#pragma once
// Helpers of the parameter-set tests of both styles: values texts as the
// plug-ins send them, the bridge's log caught in a file, the Qt messages
// written meanwhile, preset lists by name.

#include "app/params/param_set.h"
#include "app/params/presets.h"
#include "app/params/value_slots.h"
#include "bridge/log.h"
#include "bridge/params.h"
#include "tests/support/temp_dir.h"

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <string>
#include <vector>

namespace Norvo::Test {

// A values text holding every parameter of the record (in the slots' order)
// after the preset choice.
template <class Values>
std::string valuesText(const Params::ValueSlots<Values>& slotTable, const Values& values, int presetId,
                       int presetChoice)
{
    VRPC::ParamTree tree;
    VRPC::ParamTree choice;
    choice.put("id", presetId);
    choice.put("value", presetChoice);
    tree.push_back({"param", choice});
    for (const auto& slot : slotTable) {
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

// The same for a style's set: its slots and its preset choice's id.
template <class Values>
std::string valuesText(const Params::ParamSet<Values>& set, const Values& values, int presetChoice)
{
    return valuesText(set.slotTable(), values, set.table().presetId, presetChoice);
}

// Points the bridge's log at a fresh file for the life of the object.
class BridgeLogCapture {
public:
    BridgeLogCapture() : path_(dir_.filePath("bridge.log").toStdString()) { VRPC::setLogPaths(path_, ""); }
    ~BridgeLogCapture() { VRPC::setLogPaths("", ""); }
    std::string text() const { return readFile(path_); }

private:
    QTemporaryDir dir_;
    std::string path_;
};

struct LoggedMessage {
    QtMsgType type;
    std::string category;
    std::string text;
};

// Collects the Qt messages written while it lives (one at a time).
class MessageCapture {
public:
    MessageCapture()
    {
        messages().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                              const QString& text) {
            messages().push_back({type, context.category ? context.category : "", text.toStdString()});
        });
    }
    ~MessageCapture() { qInstallMessageHandler(previous_); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const std::vector<LoggedMessage>& logged() const { return messages(); }

private:
    static std::vector<LoggedMessage>& messages()
    {
        static std::vector<LoggedMessage> list;
        return list;
    }
    QtMessageHandler previous_;
};

// Whether a preset file's read error was reported (Qt's critical line).
inline bool reportedReadError(const MessageCapture& capture)
{
    for (const auto& m : capture.logged())
        if (m.type == QtCriticalMsg && m.category == "default"
            && m.text.rfind("load_presets() - QXmlStreamReader return error: ", 0) == 0)
            return true;
    return false;
}

template <class Values>
std::vector<std::string> namesOf(const Params::PresetList<Values>& presets)
{
    std::vector<std::string> names;
    for (const auto& p : presets)
        names.push_back(p.name);
    return names;
}

} // namespace Norvo::Test
