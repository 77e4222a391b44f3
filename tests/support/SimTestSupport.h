#pragma once

// Helpers of the virtual-printer tests: frames as a host sends them, built here on purpose and
// not with the program's frame code, so the two sides stay independent.

#include <QByteArray>

namespace simtest {

inline QByteArray framed(const QByteArray& commands) {
    return QByteArray("\x1B%P") + commands + "udw.quit;" +
           "\x1B"
           "E" +
           "\x1B%-12345X";
}

inline QByteArray flow(int selector, int a = 0, int b = 0, int c = 0) {
    return "fm.push_value " + QByteArray::number(selector) + ";fm.push_value " + QByteArray::number(a) +
           ";fm.push_value " + QByteArray::number(b) + ";fm.push_value " + QByteArray::number(c) +
           ";fm.flow 451;fm.pop;";
}

} // namespace simtest
