#pragma once

#include <QString>

// Where the state decoders get a fresh device-ID string: the chosen port of the session
// (link/Connection). An interface, so that the decoders sit below the link that uses them.
class DeviceIdSource {
public:
    virtual ~DeviceIdSource() = default;
    // Reads the device-ID string of the chosen printer into DevIDBufferStr (empty when none
    // could be read) and returns its length.
    virtual int GetDeviceID(QString& DevIDBufferStr) = 0;
};
