/*
 * Reads and writes the media settings through flow requests and reports each run as an Outcome. A
 * read decodes one word into all the values; a write sends one request per setting and sorts the
 * settings into stored and not stored. Both pair beginWait with endWait by hand, so an added
 * return has to end the wait too.
 */
#include "functions/MediaSettings.h"

#include "functions/FlowCommands.h"
#include "functions/FlowRequest.h"
#include "platform/SessionContext.h"

MediaSettings::MediaSettings(SessionContext& context, FlowCommands& flows, OutcomeLog& outcomes)
    : context_(context), flows_(flows), outcomes_(outcomes) {}

Outcome MediaSettings::App_ReadSettings() {
    OutcomeLog::Scope scope(outcomes_, Operation::SettingsRead);
    context_.op.beginWait();
    qint32 word = 0;
    const Outcome read = flows_.runFlowForResult(flow::GetMediaSettings, word);
    if (!read) {
        context_.op.endWait();
        return scope.finish(read);
    }
    // Set before the signal, so that a slot finds the new values here; a failed read leaves the
    // previous ones.
    lastRead = decodeSettingsWord(word);
    emit settingsRead(*lastRead);
    context_.op.endWait();
    return scope.finish(read);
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
    // Reached only by a value outside the enumerators.
    return "String_SettingNamePps";
}

} // namespace

Outcome MediaSettings::App_WriteSettings(const MediaSettingValues& settings) {
    OutcomeLog::Scope scope(outcomes_, Operation::SettingsWrite);
    context_.op.beginWait();
    QStringList notStored;
    Outcome outcome;
    std::optional<Outcome> firstRefusal;
    for (const SettingWrite& write : settingsWrites(settings)) {
        const Outcome sent = flows_.runFlow(flow::SetMediaSetting, qint32(write.setting), write.value);
        if (sent) {
            outcome.settingsStored << int(write.setting);
            continue;
        }
        // Filled whenever notStored gains a name, which the dereference below relies on.
        if (!firstRefusal)
            firstRefusal = sent;
        outcome.settingsNotStored << int(write.setting);
        notStored << context_.Text(settingNameKey(write.setting));
    }
    // The wait ends before the message box, which stands until the operator answers.
    context_.op.endWait();
    if (notStored.isEmpty())
        return scope.finish(outcome);
    // Otherwise the operator would take the page's values for the printer's.
    context_.App_ShowMessage(
        context_.Text("String_SettingsNotStored").arg(notStored.join(QStringLiteral(", "))),
        context_.MessageBoxCaption, MessageIcon::Warning);
    // Nothing stored: why the first request was not taken; some stored: the store step failed.
    Outcome failed =
        outcome.settingsStored.isEmpty() ? *firstRefusal : Outcome::failed(FailedStep::SettingsStore);
    // The failed outcome is a separate object, so both lists are carried over: with only Preload
    // refused, it names Preload as not stored and the others as stored.
    failed.settingsStored = outcome.settingsStored;
    failed.settingsNotStored = outcome.settingsNotStored;
    return scope.finish(failed);
}
