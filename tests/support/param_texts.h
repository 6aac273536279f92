#pragma once
// Helpers of the parameter-set tests of both styles: values texts as the
// plug-ins send them, the bridge's log caught in a file, the Qt messages
// written meanwhile.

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

} // namespace Norvo::Test
