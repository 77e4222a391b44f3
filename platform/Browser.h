#pragma once

#include <QString>

class Browser {
public:
    virtual ~Browser() = default;
    // Opens the address in the user's default browser; false when no browser could be started.
    virtual bool openUrl(const QString& address) = 0;
};
