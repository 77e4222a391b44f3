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
    lastRead = decodeSettingsWord(word);
    emit settingsRead(*lastRead);
    context_.op.endWait();
    return true;
}

void MediaSettings::App_WriteSettings(const MediaSettingValues& settings) {
    context_.op.beginWait();
    for (const SettingWrite& write : settingsWrites(settings))
        flows_.runFlow(flow::SetMediaSetting, qint32(write.setting), write.value);
    context_.op.endWait();
}
