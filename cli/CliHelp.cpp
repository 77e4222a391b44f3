/*
 * Holds the tool's help as fixed English text and picks the piece that fits a topic word. The
 * general text is one long literal; the command texts sit in a table of word and text pairs that
 * helpText searches from top to bottom. A hit returns the command's text with a shared line about
 * TARGET added, and a miss returns the general text, so a caller gets something to print for
 * whatever topic it passes. Nothing here changes at run time, and no language is passed in, so
 * --lang has no effect on help.
 */
#include "cli/CliCommand.h"

namespace cli {

namespace {

// Fallback of helpText, returned as it stands. The compiler joins the adjacent literals into one
// string, so a row without its \n would run into the next one. The exit status lines at the end
// repeat the numbers of the Exit enum by hand, for example 4 for Busy and 130 for Cancelled, and
// nothing ties the two together: a change to the enum has to be carried over here, as does a new
// command or option.
const char Overview[] =
    "Usage: wrt84-servokit-cli [--usb [PATH] | --lan ADDRESS] [--json] [--lang en|de] [--trace]\n"
    "                          COMMAND [ARGUMENTS]\n"
    "\n"
    "Service tool for the printers of the wRT84 family, over USB or the LAN.\n"
    "\n"
    "Commands:\n"
    "  list                    USB printers of the family\n"
    "  discover [--multicast]  the family's printers on the LAN, with address and serial\n"
    "  status                  identity, machine state, printheads, cartridges, errors, media\n"
    "  id                      identification: firmware line, flow and source revision, SKU, MAC\n"
    "  margins get             the printer's left and top margin\n"
    "  margins set LEFT TOP    set both margins, in millimetres (e.g. 4.2 4.9)\n"
    "  settings get            the media settings\n"
    "  settings set OPTIONS    change media settings (needs the administrator password)\n"
    "  page-count              the total number of printed pages\n"
    "  clean auto|strong       clean the printheads\n"
    "  print nozzle|network|spit  print the nozzle pattern, network page or colour bars\n"
    "  recover-skew            move a stalled skew motor back into place\n"
    "  align 1|2               printhead alignment (asks for paper; --yes confirms if loaded)\n"
    "  set-address ADDRESS MASK  give the printer a new IPv4 address and mask\n"
    "  send-job FILE           send a print job file as it is\n"
    "  help [COMMAND]          this text, or a command's\n"
    "\n"
    "The printer: --usb PATH, --usb alone for the one family printer on USB, --lan ADDRESS,\n"
    "or neither for the port the window saved in its settings folder.\n"
    "\n"
    "Options:\n"
    "  --json        one JSON document on standard output (keys: see the manual page)\n"
    "  --yes, -y     answer the paper prompt of align and print, when paper is loaded\n"
    "  --lang en|de  language of messages (default: from the locale)\n"
    "  --trace       every frame sent and reply received, with its time in ms, on\n"
    "                standard error (USB and LAN); the password is never in it\n"
    "  --record FILE the session's traffic into FILE (replayed by wrt84-virtual-printer\n"
    "                --replay FILE); the administrator password is never in it\n"
    "  --settings-dir DIR  the window's settings in DIR/wRT84Ref, the password in\n"
    "                DIR/RZN4000Ref (default: the working folder when it holds them,\n"
    "                else ~/.config/wrt84-servokit)\n"
    "  --help, -h    help; after a command, that command's help\n"
    "  --version     the version\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 usage, 3 printer not found or not of the family,\n"
    "4 printer busy, 5 no access to the USB device, 6 wrong password, 130 cancelled.\n";

// One row of the help table. Both pointers refer to string literals, which live as long as the
// program, so the table can be constexpr and nobody has to free anything.
struct Topic {
    const char* word;
    const char* text;
};

// The words are single command words, so a command with subcommands has one entry for them all:
// "margins" covers get and set. No word occurs twice, so the order of rows does not affect a
// lookup. Each text ends in a newline, which helpText relies on when it adds its own line. A
// command without a row here still gets an answer, namely the general text.
constexpr Topic Topics[] = {
    {"list", "Usage: wrt84-servokit-cli list [--json]\n\n"
             "Lists the USB printers of the family: device path and list entry (name and serial).\n"},
    {"discover",
     "Usage: wrt84-servokit-cli discover [--multicast] [--json]\n\n"
     "Sends an SNMP probe to the broadcast address (or with --multicast to the group 224.0.1.60)\n"
     "from the first active adapter and lists the responders of the family: serial and address.\n"
     "Ctrl+C ends the scan.\n"},
    {"status", "Usage: wrt84-servokit-cli [TARGET] status [--json]\n\n"
               "Identity, machine state with its text, printheads, cartridges with ink levels, errors and\n"
               "media notes, as the status page shows them. Works also while the printer is busy.\n"},
    {"id", "Usage: wrt84-servokit-cli [TARGET] id [--json]\n\n"
           "The identification page: manufacturer, model, serial, firmware line (firmware revision,\n"
           "flow set, source revision, feeder variant) and MAC address.\n"},
    {"margins",
     "Usage: wrt84-servokit-cli [TARGET] margins get [--json]\n"
     "       wrt84-servokit-cli [TARGET] margins set LEFT TOP [--json]\n\n"
     "Reads or writes the left and top margin in millimetres with one decimal; negative values\n"
     "are allowed. Printers with an older flow set take -25.0 to 25.0 mm, others -204.7 to 204.7.\n"},
    {"settings",
     "Usage: wrt84-servokit-cli [TARGET] settings get [--json]\n"
     "       wrt84-servokit-cli [TARGET] settings set [--pps low|medium|high|auto]\n"
     "           [--skew-check on|off] [--skew-tolerance MM] [--preload on|off]\n"
     "           [--slow-edge on|off] [--password-file FILE]\n\n"
     "Reads or changes the media settings; settings not given keep their value. Writing needs the\n"
     "administrator password: asked on the terminal, or the first line of FILE (\"-\": standard\n"
     "input). It is never taken from the command line.\n"},
    {"page-count", "Usage: wrt84-servokit-cli [TARGET] page-count [--json]\n\n"
                   "The total number of pages the printer has printed.\n"},
    {"clean", "Usage: wrt84-servokit-cli [TARGET] clean auto|strong\n\n"
              "Cleans the printheads: auto with the printer's own intensities, strong with the highest.\n"
              "Waits until the printer has finished; Ctrl+C cancels the wait.\n"},
    {"print", "Usage: wrt84-servokit-cli [TARGET] print nozzle|network|spit [--yes]\n\n"
              "Prints the nozzle pattern, the network configuration page or the colour bars on A4 paper.\n"
              "Without paper it asks for it; --yes confirms only when paper is loaded.\n"},
    {"recover-skew",
     "Usage: wrt84-servokit-cli [TARGET] recover-skew\n\n"
     "Moves a stalled skew motor back into place. Remove any media from the front tray first.\n"},
    {"align", "Usage: wrt84-servokit-cli [TARGET] align 1|2 [--yes]\n\n"
              "Printhead alignment on A4 plain paper; it resets the margins. Prompts on the terminal;\n"
              "--yes answers the paper prompt when paper is loaded. Exit 0 when the alignment succeeded,\n"
              "1 when it failed, 130 when cancelled.\n"},
    {"set-address",
     "Usage: wrt84-servokit-cli [TARGET] set-address ADDRESS MASK\n\n"
     "Sends a new IPv4 address and subnet mask to the printer, unless another host answers at\n"
     "that address.\n"},
    {"send-job", "Usage: wrt84-servokit-cli [TARGET] send-job FILE\n\n"
                 "Sends the file to the printer as a print job, unchanged.\n"},
    {"help", "Usage: wrt84-servokit-cli help [COMMAND]\n"},
    {"version", "Usage: wrt84-servokit-cli --version\n"},
};

} // namespace

// Takes the bare command word. For "clean" the result is the clean text, an empty line and the
// TARGET line; "clean auto" equals no word in the table and so yields the general text.
QString helpText(const QString& topic) {
    // A plain linear search is enough for a table of this size, used once for a help request.
    for (const Topic& entry : Topics) {
        // The whole word must match, including its case. The added line begins with \n, which
        // after the text's own final newline makes the empty line between them.
        if (topic == QLatin1String(entry.word))
            return QString::fromUtf8(entry.text) +
                   QStringLiteral("\nTARGET: --usb [PATH] | --lan ADDRESS (default: the saved port)\n");
    }
    // Reached for an unknown topic and also for an empty one, since no word in the table is empty.
    // This is how plain help gets the general text.
    return QString::fromUtf8(Overview);
}

} // namespace cli
