#include "resources/printjob/EmbeddedPrintJob.h"

// The generated job is pulled in by the assembler, so a 4 MB file costs no compile time.
asm(".pushsection .rodata.servokit_printjob,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl servokit_printjob105_begin\n"
    ".hidden servokit_printjob105_begin\n"
    "servokit_printjob105_begin:\n"
    ".incbin \"" SERVOKIT_PRINTJOB_FILE "\"\n"
    ".globl servokit_printjob105_end\n"
    ".hidden servokit_printjob105_end\n"
    "servokit_printjob105_end:\n"
    ".popsection\n");

extern "C" const char servokit_printjob105_begin[];
extern "C" const char servokit_printjob105_end[];

namespace printjob {

QByteArray embeddedJob(int resourceId) {
    if (resourceId != ColourBarsResourceId)
        return {};
    return QByteArray::fromRawData(servokit_printjob105_begin,
                                   servokit_printjob105_end - servokit_printjob105_begin);
}

} // namespace printjob
