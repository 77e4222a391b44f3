/*
 * Looks up one fixed text by its id and the language number, and returns it with its placeholders
 * still in it. The caller fills %1 and %2, so a text's placeholders must keep the same meaning in
 * both languages. Nothing is stored between calls.
 */
#include "functions/ServiceTexts.h"

namespace service {

QString text(TextId id, int language) {
    // Every number other than 1 falls back to English.
    const bool german = language == 1;
    switch (id) {
    case TextId::ProgressWait:
        // Kept to one line, because the progress text separates its parts with CR LF.
        return german ? QStringLiteral("Bitte warten Sie, bis der Drucker fertig ist, oder brechen Sie ab.")
                      : QStringLiteral("Please wait until the printer has finished, or cancel.");
    case TextId::ProgressState:
        // The trailing blank is part of the label, since the value follows it directly.
        return german ? QStringLiteral("Druckerstatus: ") : QStringLiteral("Printer state: ");
    case TextId::ProgressElapsed:
        return german ? QStringLiteral("Verstrichene Zeit: ") : QStringLiteral("Elapsed time: ");
    case TextId::ProgressNoAnswer:
        return german ? QStringLiteral("keine Antwort") : QStringLiteral("no answer");
    case TextId::CancelButton:
        return german ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel");
    case TextId::Cancelled:
        return german ? QStringLiteral("\"%1\" wurde abgebrochen. Es wurde kein weiterer Befehl an den "
                                       "Drucker gesendet.")
                      : QStringLiteral("\"%1\" was cancelled. No further command was sent to the printer.");
    case TextId::PrinterLost:
        // The 30 seconds are plain words here, not a placeholder, so they must be kept in step
        // with the time limit that ends a routine.
        return german ? QStringLiteral("Der Drucker hat 30 Sekunden lang nicht geantwortet. \"%1\" wurde "
                                       "beendet.\r\nBitte prüfen Sie, ob der Drucker eingeschaltet und "
                                       "angeschlossen ist.")
                      : QStringLiteral("The printer has not answered for 30 seconds. \"%1\" was ended.\r\n"
                                       "Please check that the printer is switched on and connected.");
    case TextId::MarginsRestored:
        return german ? QStringLiteral("Die Ränder wurden auf %1 mm (links) und %2 mm (oben) zurückgesetzt.")
                      : QStringLiteral("The margins were set back to %1 mm (left) and %2 mm (top).");
    case TextId::MarginsNotRestored:
        // The 5.0 mm is written out as well, with a decimal comma in German, and must match the
        // margins a routine sets for its run. Only the values to be restored are placeholders.
        return german ? QStringLiteral("Die Ränder konnten nicht zurückgesetzt werden; der Drucker verwendet "
                                       "jetzt 5,0 mm (links) und 5,0 mm (oben). Bitte stellen Sie unter "
                                       "\"Standard Einstellungen\" wieder %1 mm (links) und %2 mm (oben) "
                                       "ein, sobald der Drucker bereit ist.")
                      : QStringLiteral("The margins could not be set back; the printer now uses 5.0 mm "
                                       "(left) and 5.0 mm (top). Please set %1 mm (left) and %2 mm (top) "
                                       "again under \"Standard settings\" once the printer is idle.");
    }
    // Reached only by a value that is no enumerator. With no default label above, a compiler can
    // warn when a new id lacks its case.
    return {};
}

} // namespace service
