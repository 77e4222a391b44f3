#pragma once

// The wait cursor of long operations; calls nest, each setWait matched by one restore.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual void setWait() = 0;
    virtual void restore() = 0;
};
