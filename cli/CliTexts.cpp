#include "cli/CliTexts.h"

namespace cli {

namespace {

struct Key {
    Msg msg;
    const char* key;
};

constexpr Key Keys[] = {
    {Msg::UnknownCommand, "Cli_UnknownCommand"},
    {Msg::UnknownOption, "Cli_UnknownOption"},
    {Msg::OptionNeedsValue, "Cli_OptionNeedsValue"},
    {Msg::OptionNotHere, "Cli_OptionNotHere"},
    {Msg::MissingCommand, "Cli_MissingCommand"},
    {Msg::MissingArguments, "Cli_MissingArguments"},
    {Msg::TooManyArguments, "Cli_TooManyArguments"},
    {Msg::BadChoice, "Cli_BadChoice"},
    {Msg::BadMillimetres, "Cli_BadMillimetres"},
    {Msg::BadOnOff, "Cli_BadOnOff"},
    {Msg::BadLanguage, "Cli_BadLanguage"},
    {Msg::BadSeconds, "Cli_BadSeconds"},
    {Msg::PasswordOnCommandLine, "Cli_PasswordOnCommandLine"},
    {Msg::TwoTargets, "Cli_TwoTargets"},
    {Msg::NothingToSet, "Cli_NothingToSet"},
    {Msg::UsageHint, "Cli_UsageHint"},
    {Msg::NoPortChosen, "Cli_NoPortChosen"},
    {Msg::NoUsbPrinter, "Cli_NoUsbPrinter"},
    {Msg::SeveralUsbPrinters, "Cli_SeveralUsbPrinters"},
    {Msg::NotOfFamily, "Cli_NotOfFamily"},
    {Msg::PrinterBusy, "Cli_PrinterBusy"},
    {Msg::MarginOutOfRange, "Cli_MarginOutOfRange"},
    {Msg::MarginsNotWritten, "Cli_MarginsNotWritten"},
    {Msg::NoAnswer, "Cli_NoAnswer"},
    {Msg::PaperNeeded, "Cli_PaperNeeded"},
    {Msg::PromptNeedsAnswer, "Cli_PromptNeedsAnswer"},
    {Msg::Continue, "Cli_Continue"},
    {Msg::PasswordPrompt, "Cli_PasswordPrompt"},
    {Msg::PasswordNotRead, "Cli_PasswordNotRead"},
    {Msg::PasswordFileOpen, "Cli_PasswordFileOpen"},
    {Msg::NoTerminalForPassword, "Cli_NoTerminalForPassword"},
    {Msg::WrongPassword, "Cli_WrongPassword"},
    {Msg::JobNotRead, "Cli_JobNotRead"},
    {Msg::JobEmpty, "Cli_JobEmpty"},
    {Msg::JobTooLarge, "Cli_JobTooLarge"},
    {Msg::StandardInput, "Cli_StandardInput"},
    {Msg::JobNotSent, "Cli_JobNotSent"},
    {Msg::JobSent, "Cli_JobSent"},
    {Msg::Cancelled, "Cli_Cancelled"},
    {Msg::TimedOut, "Cli_TimedOut"},
    {Msg::Interrupted, "Cli_Interrupted"},
    {Msg::RoutineFailed, "Cli_RoutineFailed"},
    {Msg::FailedStep, "Cli_FailedStep"},
    {Msg::Done, "Cli_Done"},
    {Msg::AddressSent, "Cli_AddressSent"},
    {Msg::SettingsWritten, "Cli_SettingsWritten"},
    {Msg::SkewRecoverySent, "Cli_SkewRecoverySent"},
    {Msg::BadAddress, "Cli_BadAddress"},
    {Msg::ToleranceRange, "Cli_ToleranceRange"},
    {Msg::LabelPrinter, "Cli_LabelPrinter"},
    {Msg::LabelManufacturer, "Cli_LabelManufacturer"},
    {Msg::LabelModel, "Cli_LabelModel"},
    {Msg::LabelState, "Cli_LabelState"},
    {Msg::LabelMedia, "Cli_LabelMedia"},
    {Msg::RecordNotOpened, "Cli_RecordNotOpened"},
    {Msg::RecordStopped, "Cli_RecordStopped"},
    {Msg::HelpOverview, "Cli_HelpOverview"},
    {Msg::HelpTarget, "Cli_HelpTarget"},
    {Msg::CheckAddress, "String_CheckIP"},
    {Msg::NoAdapter, "String_NoActiveAdapter"},
    {Msg::PrinterNotFound, "PrinterNotFoundText"},
    {Msg::WrongPrinter, "WrongPrinterText"},
};

const char* keyOf(Msg msg) {
    for (const Key& entry : Keys) {
        if (entry.msg == msg)
            return entry.key;
    }
    return "";
}

} // namespace

QStringList textKeys() {
    QStringList keys;
    for (const Key& entry : Keys)
        keys << QLatin1String(entry.key);
    return keys;
}

const LangRes& standardTables() {
    static const LangRes tables;
    return tables;
}

QString terminalText(const QString& tableText) {
    QString plain = tableText;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return plain;
}

QString text(Msg key, Language language, const QStringList& args, const LangRes& tables) {
    QString message = terminalText(tables[language].GetString(QLatin1String(keyOf(key))));
    // One pass over all arguments: a value that holds "%1" stays as it is.
    switch (args.size()) {
    case 0:
        return message;
    case 1:
        return message.arg(args[0]);
    case 2:
        return message.arg(args[0], args[1]);
    case 3:
        return message.arg(args[0], args[1], args[2]);
    default:
        return message.arg(args[0], args[1], args[2], args[3]);
    }
}

} // namespace cli
