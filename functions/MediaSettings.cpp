/*
 * Carries the media settings between the printer and the window through FlowCommands. Reading
 * decodes a single word into lastRead and announces it; writing sends the settings one by one and
 * gathers the failures for one message. Writing leaves lastRead untouched, so it holds what was
 * last read, not what was last sent.
 */
#include "functions/MediaSettings.h"

#include "functions/FlowCommands.h"
#include "functions/FlowRequest.h"
#include "platform/SessionContext.h"

MediaSettings::MediaSettings(SessionContext& context, FlowCommands& flows) : context_(context), flows_(flows) {}

bool MediaSettings::App_ReadSettings() {
    context_.op.beginWait();
    qint32 word = 0;
    if (!flows_.runFlowForResult(flow::GetMediaSettings, word)) {
        context_.op.endWait();
        return false;
    }
    // Stored before the signal goes out, so a receiver can already use lastRead. A failed read
    // returns earlier and keeps the previous values.
    lastRead = decodeSettingsWord(word);
    emit settingsRead(*lastRead);
    context_.op.endWait();
    return true;
}

namespace {

const char* settingNameKey(SettingNumber setting) {
    switch (setting) {
    case SettingNumber::Pps:
        return "String_SettingNamePps";
    case SettingNumber::SkewToleranceCheck:
        return "String_SettingNameSkewCheck";
    case SettingNumber::SkewTolerance:
        return "String_SettingNameSkewTolerance";
    case SettingNumber::Preload:
        return "String_SettingNamePreload";
    case SettingNumber::SlowEdgeDetection:
        return "String_SlowEdgeDetectionCheckBox";
    }
    // Reached only by a value outside the enumerators; a new setting needs its own case, or its
    // failure is reported under the Pps name.
    return "String_SettingNamePps";
}

} // namespace

bool MediaSettings::App_WriteSettings(const MediaSettingValues& settings) {
    context_.op.beginWait();
    QStringList notStored;
    for (const SettingWrite& write : settingsWrites(settings))
        if (!flows_.runFlow(flow::SetMediaSetting, qint32(write.setting), write.value))
            notStored << context_.Text(settingNameKey(write.setting));
    // The wait ends before the message, which stands until the operator answers it.
    context_.op.endWait();
    if (notStored.isEmpty())
        return true;
    // Otherwise the operator would take the page's values for the printer's.
    context_.App_ShowMessage(context_.Text("String_SettingsNotStored").arg(notStored.join(QStringLiteral(", "))),
                             context_.MessageBoxCaption, MessageIcon::Warning);
    return false;
}
