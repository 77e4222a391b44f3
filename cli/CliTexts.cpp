/*
 * Holds the command-line tool's own messages in English and German and looks them up by key. Each
 * row of a constant table pairs a Msg with two UTF-8 templates; text() scans the rows, picks the
 * language and returns a new QString. The markers %1 to %3 stay in the result, so filling them
 * with arg() is left to the caller, as is the line end, which no row carries. The table never
 * changes at run time, so a lookup depends on no earlier call.
 */
#include "cli/CliTexts.h"

namespace cli {

namespace {

// A new Msg needs a row here as well as its enumerator; nothing ties the two together at compile
// time. Rows may stand in any order, because the lookup compares keys and does not index by enum
// value: BadAddress comes after the labels here but before them in the enum.
struct Pair {
    // Has to be unique: the scan stops at the first match, so a second row for the same key would
    // never be shown.
    Msg key;
    // Also serves every language number other than 1.
    const char* en;
    // Must use the same markers as en, because callers fill either text with the same arg() calls.
    // The number decides which value goes where, so the German sentence may put them in another
    // order.
    const char* de;
};

// UTF-8 source texts.
constexpr Pair Table[] = {
    {Msg::UnknownCommand, "unknown command \"%1\"", "unbekannter Befehl \"%1\""},
    {Msg::UnknownOption, "unknown option \"%1\"", "unbekannte Option \"%1\""},
    {Msg::OptionNeedsValue, "option %1 needs a value", "Option %1 braucht einen Wert"},
    {Msg::OptionNotHere, "option %1 does not apply to \"%2\"", "Option %1 gilt nicht für \"%2\""},
    {Msg::MissingCommand, "no command given", "kein Befehl angegeben"},
    {Msg::MissingArguments, "\"%1\" needs more arguments", "\"%1\" braucht weitere Argumente"},
    {Msg::TooManyArguments, "too many arguments for \"%1\"", "zu viele Argumente für \"%1\""},
    {Msg::BadChoice, "\"%1\" is not a choice of \"%2\" (%3)", "\"%1\" ist keine Auswahl von \"%2\" (%3)"},
    {Msg::BadMillimetres, "\"%1\" is no length in millimetres with at most one decimal",
     "\"%1\" ist keine Länge in Millimetern mit höchstens einer Nachkommastelle"},
    {Msg::BadOnOff, "option %1 takes on or off", "Option %1 nimmt on oder off"},
    {Msg::BadLanguage, "language \"%1\" is not en or de", "Sprache \"%1\" ist nicht en oder de"},
    {Msg::PasswordOnCommandLine,
     "the password is never taken from the command line (other users can read it there): enter it "
     "when asked, or give --password-file FILE",
     "das Kennwort wird nie von der Befehlszeile genommen (andere Benutzer können es dort lesen): "
     "geben Sie es auf Nachfrage ein, oder nennen Sie --password-file DATEI"},
    {Msg::TwoTargets, "give either --usb or --lan, not both",
     "geben Sie entweder --usb oder --lan an, nicht beide"},
    {Msg::NothingToSet, "\"settings set\" needs at least one setting option",
     "\"settings set\" braucht mindestens eine Einstellungsoption"},
    {Msg::UsageHint, "see: wrt84-servokit-cli %1", "siehe: wrt84-servokit-cli %1"},
    {Msg::NoPortChosen,
     "no printer chosen: give --usb [PATH] or --lan ADDRESS (no port is saved in the settings folder)",
     "kein Drucker gewählt: geben Sie --usb [PFAD] oder --lan ADRESSE an (im Einstellungsordner ist "
     "kein Anschluss gespeichert)"},
    {Msg::NoUsbPrinter, "no printer of the family on USB", "kein Drucker der Familie an USB"},
    {Msg::SeveralUsbPrinters, "several printers of the family on USB; choose one with --usb PATH:\n%1",
     "mehrere Drucker der Familie an USB; wählen Sie einen mit --usb PFAD:\n%1"},
    {Msg::NotOfFamily, "the printer \"%1\" is not of the family this tool serves",
     "der Drucker \"%1\" gehört nicht zur Familie, die dieses Programm bedient"},
    {Msg::PrinterBusy, "the printer is not idle: %1 (state %2)",
     "der Drucker ist nicht bereit: %1 (Zustand %2)"},
    {Msg::MarginOutOfRange, "margins must lie from %1 to %2 mm on this printer",
     "Ränder müssen bei diesem Drucker zwischen %1 und %2 mm liegen"},
    {Msg::MarginsNotWritten, "the printer did not take the margins",
     "der Drucker hat die Ränder nicht übernommen"},
    {Msg::NoAnswer, "the printer did not answer", "der Drucker hat nicht geantwortet"},
    {Msg::PaperNeeded,
     "no paper in the front tray: --yes confirms only with paper loaded; load A4 paper and run again",
     "kein Papier im vorderen Fach: --yes bestätigt nur bei eingelegtem Papier; legen Sie A4-Papier "
     "ein und starten Sie erneut"},
    {Msg::PromptNeedsAnswer, "this step asks for confirmation: run it on a terminal, or add --yes",
     "dieser Schritt verlangt eine Bestätigung: führen Sie ihn an einem Terminal aus, oder ergänzen Sie "
     "--yes"},
    {Msg::Continue, "%1? [y/N] ", "%1? [j/N] "},
    {Msg::PasswordPrompt, "Administrator password: ", "Administrator-Kennwort: "},
    {Msg::PasswordNotRead, "the password file %1 cannot be read: %2",
     "die Kennwortdatei %1 kann nicht gelesen werden: %2"},
    {Msg::PasswordFileOpen, "warning: the password file %1 can be read by other users",
     "Warnung: die Kennwortdatei %1 ist für andere Benutzer lesbar"},
    {Msg::NoTerminalForPassword,
     "the administrator password is needed: run on a terminal, or give --password-file FILE",
     "das Administrator-Kennwort wird gebraucht: führen Sie den Befehl an einem Terminal aus, oder "
     "nennen Sie --password-file DATEI"},
    {Msg::WrongPassword, "wrong administrator password", "falsches Administrator-Kennwort"},
    {Msg::JobNotRead, "the job file %1 cannot be read: %2",
     "die Auftragsdatei %1 kann nicht gelesen werden: %2"},
    {Msg::JobNotSent, "the print job did not go out completely",
     "der Druckauftrag wurde nicht vollständig gesendet"},
    {Msg::JobSent, "print job sent (%1 bytes)", "Druckauftrag gesendet (%1 Bytes)"},
    {Msg::Cancelled, "cancelled", "abgebrochen"},
    {Msg::RoutineFailed, "the routine did not complete", "die Routine wurde nicht abgeschlossen"},
    {Msg::Done, "done", "fertig"},
    {Msg::NoUsbPrinters, "no printer of the family on USB", "kein Drucker der Familie an USB"},
    {Msg::AddressSent, "address %1, mask %2 sent to the printer",
     "Adresse %1, Maske %2 an den Drucker gesendet"},
    {Msg::SettingsWritten, "settings written", "Einstellungen geschrieben"},
    {Msg::MarginsWritten, "margins written: left %1 mm, top %2 mm",
     "Ränder geschrieben: links %1 mm, oben %2 mm"},
    {Msg::SkewRecoverySent, "skew motor recovery sent", "Rückstellung des Skew-Motors gesendet"},
    {Msg::ToleranceRange, "the skew tolerance must lie from %1 to %2 mm",
     "die Skew-Toleranz muss zwischen %1 und %2 mm liegen"},
    {Msg::LabelPrinter, "Printer", "Drucker"},
    {Msg::LabelManufacturer, "Manufacturer", "Hersteller"},
    {Msg::LabelModel, "Model", "Modell"},
    {Msg::LabelState, "State", "Zustand"},
    {Msg::LabelMedia, "Media", "Medien"},
    {Msg::BadAddress, "\"%1\" is not an IPv4 address", "\"%1\" ist keine IPv4-Adresse"},
    {Msg::RecordNotOpened, "the recording cannot be written: %1",
     "die Aufzeichnung kann nicht geschrieben werden: %1"},
    {Msg::RecordStopped, "the recording stopped early: %1", "die Aufzeichnung brach vorzeitig ab: %1"},
};

} // namespace

// Returns the template, not the finished message: MarginsWritten in German gives "links %1 mm,
// oben %2 mm" at its end, and arg("2.5", "3.0") turns that into "links 2.5 mm, oben 3.0 mm".
// Values that may themselves hold a percent sign and a digit, such as file names, belong in one
// arg() call, since chained calls also search the text already put in.
QString text(Msg key, int language) {
    for (const Pair& pair : Table) {
        // fromUtf8 has to match the encoding of the table: "ü" is two bytes there, and a Latin-1
        // reading would show two wrong characters.
        if (pair.key == key)
            return QString::fromUtf8(language == 1 ? pair.de : pair.en);
    }
    // Reached only by a key without a row. arg() finds no marker in the null string, so a
    // forgotten row shows up as a missing message, not as a crash.
    return QString();
}

} // namespace cli
