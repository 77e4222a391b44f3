#pragma once

class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void beep() = 0;             // the standard warning beep (machine-state error)
    virtual void informationSound() = 0; // the short notice sound (printer not found)
};
